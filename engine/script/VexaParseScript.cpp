// The compiler of script text: a script is a list of functions, a function body a flat sequence
// of labels, jumps, returns, host calls with constant arguments, calls of script functions,
// declarations and if statements over one comparison. Existing story scripts rely on every rule
// here, its odd corners included (an unbraced body eats up to its ";", a call of a function
// defined later is left out, a stray word at the top level ends the script).

#include "engine/core/LogFrontEnds.h"
#include "engine/script/VexaCommand.h"
#include "engine/script/VexaComp.h"
#include "engine/script/VexaEngine.h"
#include "engine/script/VexaFunc.h"
#include "engine/script/VexaParse.h"

namespace qel {

namespace {

bool IsDeclarationWord(VexaTokenType kind)
{
    switch (kind) {
    case VexaToken_Bool: case VexaToken_StringType: case VexaToken_Int: case VexaToken_Int8:
    case VexaToken_Int16: case VexaToken_Int64: case VexaToken_UInt: case VexaToken_UInt8:
    case VexaToken_UInt16: case VexaToken_UInt64: case VexaToken_FloatType:
    case VexaToken_DoubleType:
        return true;
    default:
        return false;
    }
}

// Whether a statement start of this kind compiles to something or ends a statement; the end of
// the text counts.
bool StartsStatement(VexaTokenType kind)
{
    switch (kind) {
    case VexaToken_End: case VexaToken_Identifier: case VexaToken_Goto: case VexaToken_Return:
    case VexaToken_If: case VexaToken_Else: case VexaToken_Semicolon: case VexaToken_LeftBrace:
    case VexaToken_RightBrace:
        return true;
    default:
        return IsDeclarationWord(kind);
    }
}

} // namespace

// script: { "enum" | "const" | "func" NAME ... ")" body }
bool VexaEngine::AddScript(const char16_t* text, int length)
{
    if (text == nullptr) return false;
    if (length == -1) length = GetStrLen(text);
    if (length < 1) return false;
    // The notes are those of the outermost compile (a command the compile-time hook runs may
    // compile another text).
    if (compile_depth == 0) {
        compile_notes.clear();
        compile_note_count = 0;
    }
    VexaParse parse(this, text, length);
    parse.take_notes = true;
    struct CompileDepth {
        explicit CompileDepth(int& d) : depth(d) { ++depth; }
        ~CompileDepth() { --depth; }
        int& depth;
    } compiling(compile_depth);
    const VexaFunc* last_func = nullptr;  // compiled last by this text, and the place of its end
    const char16_t* last_end = text;
    for (;;) {
        String token_text;
        VexaTokenType kind = parse.GetToken(token_text);
        if (kind == VexaToken_Enum || kind == VexaToken_Const) continue;
        if (kind != VexaToken_Func) {
            // Anything else ends the script. The note names the function that ended before the
            // word: a stray "}" (a lost ")" read one in) closed it where the author did not.
            if (kind != VexaToken_End) {
                VexaCompileNote* note = parse.Note(VexaCompileNoteKind::ScriptEnd, parse.token_start, token_text);
                if (note != nullptr && last_func != nullptr) {
                    note->func = last_func->name;
                    note->end_line = parse.GetLine(last_end);
                }
            }
            return true;
        }
        const char16_t* start = parse.token_start;

        String name;
        parse.GetToken(name);
        if (FindScriptFunc(name) != nullptr) {
            LogInfo(u"脚本函数名称重复: %s", name);
            parse.Note(VexaCompileNoteKind::DuplicateFunction, parse.token_start, name);
            return false;
        }
        // A function enters the table only once its whole body has compiled, so it can call
        // only functions compiled before it.
        auto func = std::make_unique<VexaFunc>(this, name);
        if (!parse.ParseFunc(func.get())) {
            LogInfo(u"解晰函数<%s>失败!", name);
            // A body the text ended in is missing its "}", whatever was noted in it before; one
            // that failed of its own (an if, a label) has its note.
            const bool unclosed = parse.left == 0 && parse.text_ended;
            parse.Note(unclosed ? VexaCompileNoteKind::FunctionUnclosed : VexaCompileNoteKind::FunctionFailed,
                       start, name);
            return false;
        }
        parse.NoteMissingLabels(func.get());
        last_func = func.get();
        last_end = parse.token_start;
        script_funcs.Add(name, std::move(func));
    }
}

// function: "func" NAME { token } ")" body
bool VexaParse::ParseFunc(VexaFunc* func)
{
    String token_text;
    SkipUntil(VexaToken_RightParen, token_text);  // parameters have no meaning
    return ParseStatement(func);
}

// body: "{" { statement-start } "}" | statement-start { token } ";"
bool VexaParse::ParseStatement(VexaFunc* func)
{
    // Each if nests one statement inside another through this call: deeper text is refused
    // before it can exhaust the stack.
    if (too_deep || nesting >= kMaxNesting) {
        if (!too_deep) LogError(u"函数<%s>的语句嵌套超过%d层", func->name, kMaxNesting);
        too_deep = true;
        text_ended = false;
        return false;
    }
    struct Nest {
        explicit Nest(int& d) : depth(d) { ++depth; }
        ~Nest() { --depth; }
        int& depth;
    } nest(nesting);
    String token_text;
    VexaTokenType kind = GetToken(token_text);
    text_ended = kind == VexaToken_End;
    if (text_ended) return false;
    if (kind != VexaToken_LeftBrace) {
        if (!ParseStatementStart(func, kind, token_text, token_start)) {
            text_ended = false;
            return false;
        }
        // Also after a statement that consumed its own ";": an unbraced if or declaration then
        // takes the next statement with it.
        SkipNoting(VexaToken_Semicolon, VexaCompileNoteKind::StatementTail);
        return true;
    }
    for (int depth = 1;;) {
        kind = GetToken(token_text);
        if (kind == VexaToken_End) {
            text_ended = true;
            return false;
        }
        if (kind == VexaToken_LeftBrace) {
            ++depth;
        } else if (kind == VexaToken_RightBrace) {
            if (--depth == 0) return true;
        } else if (!ParseStatementStart(func, kind, token_text, token_start)) {
            text_ended = false;
            return false;
        }
    }
}

// statement-start: NAME ":" | NAME "(" args ")" | NAME token | "goto" token | "return"
//                | "if" condition body [ "else" body ] | TYPE NAME [ "=" term ] | other token
bool VexaParse::ParseStatementStart(VexaFunc* func, VexaTokenType kind, const String& token_text,
                                    const char16_t* at)
{
    switch (kind) {
    case VexaToken_Identifier: {
        String next_text;
        VexaTokenType next = GetToken(next_text);
        if (next == VexaToken_End) return true;  // a name at the end of the text: nothing
        if (next == VexaToken_Colon) {
            if (func->AddGotoFlag(token_text)) return true;
            LogError(u"冒号后面的字段无法解析!");
            Note(VexaCompileNoteKind::DuplicateLabel, at, token_text);
            return false;
        }
        if (next == VexaToken_LeftParen) {
            ParseCall(func, token_text, at);
        } else {
            Note(VexaCompileNoteKind::NameAlone, at, token_text);  // x = 5; compiles to nothing
        }
        return true;
    }
    case VexaToken_Goto: {
        String label;
        if (GetToken(label) != VexaToken_End) func->AddGoto(label);  // at the end: nothing
        LineCommands(func, at);
        return true;
    }
    case VexaToken_Return:
        func->AddReturn();
        LineCommands(func, at);
        return true;
    case VexaToken_If:
        if (ParseIf(func)) return true;
        // Text nested too deeply fails the function once.
        if (!too_deep) {
            LogError(u"if解析错误");
            Note(VexaCompileNoteKind::BadCondition, at);
        }
        return false;
    default:
        if (IsDeclarationWord(kind)) ParseValueDefine(func, kind);
        return true;
    }
}

// call: NAME "(" args ")", "(" already read
void VexaParse::ParseCall(VexaFunc* func, const String& name, const char16_t* at)
{
    const VexaFuncMap* binding = engine->FindFuncMap(name);
    if (binding != nullptr) {
        if (VexaSystemFuncCallFixed* call = ParseSystemFuncCall(binding)) {
            func->AddCommand(call);
            LineCommands(func, at);
            // Its arguments fit, but what came before the ")" the reader found is gone with it.
            if (list_ran_on) {
                Note(VexaCompileNoteKind::CallUnclosed, at, name, list_to_end ? nullptr : token_start);
            } else if (list_surplus) {
                Note(VexaCompileNoteKind::CallSurplusArguments, at, name, token_start);
            }
            // The hook sees host calls as they compile (the message box collects the messages
            // of a script this way); a call it accepts runs now, and again when the script runs.
            if (engine->OnParseHostCall.IsSet() && engine->OnParseHostCall(name.GetText()))
                call->Run();
            return;
        }
    }
    if (VexaFunc* target = engine->FindScriptFunc(name)) {
        func->AddScriptFuncCall(target);
        LineCommands(func, at);
        // The arguments that did not fit a host function of the name are passed over already.
        if (binding == nullptr) ParseScriptCallArguments(name, at);
        return;
    }
    LogInfo(u"脚本调用函数没有找到相应的真实函数映射与脚本函数<%s>", name);
    // The arguments of a host function were passed over up to the ")" where the reader stands.
    if (binding != nullptr) {
        VexaCompileNote* note =
            Note(string_cut ? VexaCompileNoteKind::CallUnterminated : VexaCompileNoteKind::CallDoesNotFit, at,
                 name, token_start);
        if (note != nullptr) note->ran_on = list_ran_on;
    } else {
        Note(VexaCompileNoteKind::UnknownCall, at, name);
    }
}

// script-call arguments: { token } ")", after NAME "(" of a script function
void VexaParse::ParseScriptCallArguments(const String& name, const char16_t* at)
{
    // A script function takes no arguments. The call reads its parentheses, so that a body
    // without braces ends at the ";" after them, and the words between them that would compile to
    // nothing are passed over with a note. The reading stops before what starts a statement (a
    // name, a keyword, a ";", "{" or "}"): that compiles as it stands, also after a lost ")".
    String token_text;
    bool passed_over = false;
    const char16_t* passed_to = nullptr;
    int depth = 1;
    for (;;) {
        VexaTokenType next = PeekToken(token_text);
        if (StartsStatement(next)) break;
        GetToken(token_text);
        if (next == VexaToken_RightParen && --depth == 0) break;
        if (next == VexaToken_LeftParen) ++depth;
        passed_over = true;
        passed_to = token_start;
    }
    // A "(" that no ")" closes: what follows compiles as the next statement, but the text is
    // not what its author meant. One that a ")" closes further on holds statements (a call
    // given as an argument): they compile on their own, after the call.
    const char16_t* close = nullptr;
    if (depth > 0 && FindsClosingParen(depth, close)) {
        Note(VexaCompileNoteKind::ScriptCallStatements, at, name, close);
    } else if (depth > 0) {
        Note(VexaCompileNoteKind::ScriptCallUnclosed, at, name, passed_to);
    } else if (passed_over) {
        Note(VexaCompileNoteKind::ScriptCallArguments, at, name, token_start);
    }
}

bool VexaParse::FindsClosingParen(int depth, const char16_t*& close)
{
    if (!take_notes) return false;  // only a note asks
    const char16_t* saved_cursor = cursor;
    const int32_t saved_left = left;
    const char16_t* saved_start = token_start;
    const bool saved_end = end_at_character;
    take_notes = false;  // what is read ahead is noted when it is read
    String token_text;
    bool closed = false;
    for (;;) {
        const VexaTokenType kind = GetToken(token_text);
        if (kind == VexaToken_End || kind == VexaToken_Semicolon || kind == VexaToken_LeftBrace ||
            kind == VexaToken_RightBrace)
            break;
        if (kind == VexaToken_LeftParen) ++depth;
        if (kind == VexaToken_RightParen && --depth == 0) {
            closed = true;
            close = token_start;
            break;
        }
    }
    take_notes = true;
    cursor = saved_cursor;
    left = saved_left;
    token_start = saved_start;
    end_at_character = saved_end;
    return closed;
}

// if: "if" "(" term operator term { token } ")" body [ "else" body ]
bool VexaParse::ParseIf(VexaFunc* func)
{
    // The base label is the function's name, "_" and the command count, joined without the
    // formatter's length cut, so two ifs of a long-named function never share one.
    const char16_t* at = token_start;  // the "if"
    String base = func->name;
    base.Append(u"_");
    base.AppendFormat(u"%d", func->GetCommandCount());
    VexaCompInterface* comp = ParseCompare(func);
    if (comp == nullptr) return false;
    auto* jump = new VexaCompGoto(engine, comp, func);  // taken when the condition is false
    func->AddCommand(jump);
    LineCommands(func, at);
    ParseStatement(func);
    if (too_deep) return false;

    String end_label = base;
    end_label.Append(u"_end");
    String token_text;
    if (PeekToken(token_text) == VexaToken_Else) {
        String else_label = base;
        else_label.Append(u"_else");
        func->AddGoto(end_label);
        GetToken(token_text);
        LineCommands(func, token_start);  // the "else"
        jump->label = else_label;
        // A generated label that the script already holds would send the jump to the script's
        // own label: the if fails instead.
        if (!func->AddGotoFlag(else_label)) return false;
        ParseStatement(func);
        if (too_deep) return false;
    } else {
        jump->label = end_label;
    }
    return func->AddGotoFlag(end_label);
}

// declaration: TYPE NAME [ "=" term ]
void VexaParse::ParseValueDefine(VexaFunc* func, VexaTokenType type)
{
    String name;
    if (GetToken(name) != VexaToken_Identifier) return;
    const char16_t* at = token_start;
    VexaValueInterface* variable = func->AddValue(type, name);
    if (variable == nullptr) {
        LogError(u"函数<%s>的变量<%s>定义式无法解析", func->name, name);
        Note(VexaCompileNoteKind::BadDeclaration, at, name);
        return;
    }
    String token_text;
    if (GetToken(token_text) != VexaToken_Assign) return;
    // The variable takes the term's value once, while the declaration compiles (a host variable
    // is read and a host function called then, as the compile-time hook may call one too).
    std::unique_ptr<VexaValueInterface> term(ParseTerm(func));
    if (!term || !SetVexaScriptValue(variable, term.get())) {
        LogError(u"函数<%s>的变量<%s>定义时的赋值式无法解析", func->name, name);
        Note(VexaCompileNoteKind::BadInitialiser, at, name);
    }
}

} // namespace qel
