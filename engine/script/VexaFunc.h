#pragma once
// A compiled script function: a straight list of commands, its jump labels and its declared
// local variables. Owned by the engine's script function table; it owns its commands and locals.

#include <memory>
#include <vector>

#include "engine/core/IndexData.h"
#include "engine/core/ObjectList.h"
#include "engine/core/String.h"
#include "engine/script/VexaCommand.h"
#include "engine/script/VexaNameTable.h"
#include "engine/script/VexaValue.h"

namespace qel {

class VexaEngine;

class VexaFunc {
public:
    VexaFunc(VexaEngine* owner, const String& func_name) : engine(owner), name(func_name) {}
    VexaFunc(const VexaFunc&) = delete;
    VexaFunc& operator=(const VexaFunc&) = delete;

    // A label at the current end of the commands; false (with a log line) for a duplicate.
    bool AddGotoFlag(const String& label);
    // The command index of a label, -1 when the function has none of that name.
    int FindLabel(const String& label) const;
    // Appends a command and takes it.
    void AddCommand(VexaCommand* command) { commands.Add(command); }
    void AddGoto(const String& label) { AddCommand(new VexaGoto(engine, this, label)); }
    void AddReturn() { AddCommand(new VexaReturn(engine)); }
    void AddScriptFuncCall(VexaFunc* target) { AddCommand(new VexaScriptFuncCall(engine, target)); }
    // A new local variable of the type id; null (with a log line) for a duplicate name or an id
    // that names no variable type.
    VexaValueInterface* AddValue(int32_t type_id, const String& value_name);

    int GetCommandCount() const { return commands.GetCount(); }

    VexaEngine* engine;
    String name;
    ObjectList<VexaCommand> commands;
    // The line of the script text each command was compiled from (from 1; as many as the compiler
    // gave: a reader of a place may find fewer than there are commands).
    std::vector<int32_t> command_lines;
    IndexData<String, int> labels;  // label name -> index of the command after the label
    VexaNameTable<VexaValueInterface> locals;
};

} // namespace qel
