#pragma once
// The script engine: host bindings by declaration, compiled script functions, the call stack and
// the literal pool of string arguments. Made only by CreateVexaEngine.

#include <memory>
#include <vector>

#include "engine/core/ObjectList.h"
#include "engine/core/String.h"
#include "engine/script/VexaBinding.h"
#include "engine/script/VexaCompileNote.h"
#include "engine/script/VexaLiteralPool.h"
#include "engine/script/VexaNameTable.h"
#include "engine/script/VexaVM.h"

namespace qel {

class VexaFunc;

// One call-stack frame. `func` is null for a frame restored with a name the engine lacks.
struct ScriptFuncRunState {
    VexaFunc* func = nullptr;  // not owned
    int32_t index = 0;         // the next command to execute
};

class VexaEngine : public VexaVM {
public:
    VexaEngine();
    ~VexaEngine() override;

    bool MapHostVariable(const char16_t* declaration, const VexaHostVariable& variable) override;
    bool MapHostFunction(const char16_t* declaration, const VexaHostFunction& function) override;
    bool AddScript(const char16_t* text, int length) override;
    void Clear() override;
    bool Run(const String& func_name) override;
    bool RunFrom(const String& func_name, const String& label) override;
    bool Resume(const char16_t* func_name) override;
    void Pause() override;
    void Stop() override;
    bool Goto(const String& label) override;
    bool Start(const String& func_name, const String& label) override;
    bool GetPosition(String& func_name, int& index) const override;
    bool SaveState(Stream& stream) const override;
    bool LoadState(Stream& stream) override;

    // Lookups for the parser and the run operations; null when the name is not there.
    VexaFunc* FindScriptFunc(const String& name) const { return script_funcs.Find(name); }
    VexaFuncMap* FindFuncMap(const String& name) const { return func_map.Find(name); }
    VexaPropertyMap* FindPropertyMap(const String& name) const { return property_map.Find(name); }

    // The host bindings as declarations that bind the same, one each, functions then variables,
    // by name: "uint MUS_STA(string)", "int Flag". Parameter names and the words a binding
    // passes over (int64, double ...) are not given.
    std::vector<String> ListDeclarations() const;

    // Operations for the commands.
    // Pushes a frame for `func` at its first command; the run state stays.
    void CallFunc(VexaFunc* func);
    // Moves the current frame of `func` to a command index; false (with a log line) for a
    // negative index or another function than the current one.
    bool GotoIndex(VexaFunc* func, int index);
    // Drops the top frame; true when frames remain.
    bool ReturnFunc();
    // Executes commands until the run pauses, stops or ends (true) or a command fails (false).
    bool RunLoop();
    void ClearCallStack();

    VexaNameTable<VexaPropertyMap> property_map;
    VexaNameTable<VexaFuncMap> func_map;
    VexaNameTable<VexaFunc> script_funcs;
    ObjectList<ScriptFuncRunState> call_stack;
    ScriptFuncRunState* current_frame = nullptr;
    VexaLiteralPool literal_pool;
    // What the last AddScript left out or refused, in the order found: the first
    // kKeptCompileNotes of them, and how many there were.
    static constexpr size_t kKeptCompileNotes = 256;
    std::vector<VexaCompileNote> compile_notes;
    int64_t compile_note_count = 0;
    void AddCompileNote(VexaCompileNote note);
    // How many more commands the run loop may execute; negative (as made): no bound. At 0 a run
    // stops before its next command, paused, and sets run_budget_spent; so does a bounded run
    // nested more than kMaxBoundedRunDepth deep in host calls that run the engine again (each
    // inside the last: a loop of such calls would end the program's stack before its budget). A
    // checker of scripts ends a main that never comes to its end this way, and the game a story
    // that runs on between two frames without waiting (it gives each frame a budget) and a data
    // script whose one run does not come to its end.
    int64_t run_budget = -1;
    bool run_budget_spent = false;
    // Set with run_budget_spent: true when the nesting stopped the run, false when the count did.
    bool run_nested_too_deep = false;
    static constexpr int kMaxBoundedRunDepth = 200;
    // The line of the script text (from 1) that the command at index of the named function was
    // compiled from; 0 when the engine has no such function or command, or the compiler gave no
    // line for it. With GetPosition: the line a run stopped before (its index), or of the command
    // that failed (its index minus 1: the frame already points past a command while it runs).
    int32_t GetCommandLine(const String& func_name, int index) const;

private:
    bool BeginRun(const String& func_name);

    // Nesting depth of running run loops (a host call may run the engine again); while it is
    // above 0 the script functions and their commands must stay.
    int run_depth = 0;
    // Nesting depth of running compilations (a host call made by the compile-time hook runs
    // inside AddScript); while it is above 0 the script functions must stay as well.
    int compile_depth = 0;
};

// A new engine: Stopped, no bindings, no script functions, an empty stack and literal pool.
VexaVM* CreateVexaEngine();

// The declaration of a bound host function that binds the same: "uint MUS_STA(string)".
String GetDeclaration(const String& name, const VexaFuncMap& binding);

} // namespace qel
