#include "engine/script/VexaEngine.h"

#include "engine/core/LogFrontEnds.h"
#include "engine/script/VexaFunc.h"
#include "engine/script/VexaParse.h"

namespace qel {

namespace {

bool IsIntegerKind(VexaHostKind kind)
{
    return kind >= VexaHostKind::Int8 && kind <= VexaHostKind::UInt64;
}

// Whether a C++ parameter of `kind` takes the word of a declared parameter type.
bool ParamFits(VexaTokenType declared, VexaHostKind kind)
{
    switch (declared) {
    case VexaType_Bool: return kind == VexaHostKind::Bool;
    case VexaType_String: return kind == VexaHostKind::Text;
    case VexaType_Int: case VexaType_Int8: case VexaType_Int16: return kind == VexaHostKind::Int32;
    case VexaType_UInt: case VexaType_UInt8: case VexaType_UInt16: return kind == VexaHostKind::UInt32;
    case VexaType_Float: return kind == VexaHostKind::Float;
    default: return false;
    }
}

// Whether a C++ result of `kind` gives the declared result type. A declared type that no term
// can read (void, string, any other word) takes every result, which is then never read.
bool ResultFits(int32_t declared, VexaHostKind kind)
{
    switch (declared) {
    case VexaType_Bool: return kind == VexaHostKind::Bool;
    case VexaType_Int: return kind == VexaHostKind::Int32;
    case VexaType_Int8: return kind == VexaHostKind::Int8;
    case VexaType_Int16: return kind == VexaHostKind::Int16;
    case VexaType_Int64: return kind == VexaHostKind::Int64;
    case VexaType_UInt: return kind == VexaHostKind::UInt32;
    case VexaType_UInt8: return kind == VexaHostKind::UInt8;
    case VexaType_UInt16: return kind == VexaHostKind::UInt16;
    case VexaType_UInt64: return kind == VexaHostKind::UInt64;
    case VexaType_Float: return kind == VexaHostKind::Float;
    case VexaType_Double: return kind == VexaHostKind::Double;
    default: return true;
    }
}

// Whether the C++ variable can be read as the declared type: the same size, and an integer for
// the integer types. Signedness is the declaration's: a uint over an int object reads its bits.
bool VariableFits(int32_t declared, const VexaHostVariable& variable)
{
    switch (declared) {
    case VexaType_Bool: return variable.kind == VexaHostKind::Bool;
    case VexaType_Int8: case VexaType_UInt8:
        return IsIntegerKind(variable.kind) && variable.size == 1;
    case VexaType_Int16: case VexaType_UInt16:
        return IsIntegerKind(variable.kind) && variable.size == 2;
    case VexaType_Int: case VexaType_UInt:
        return IsIntegerKind(variable.kind) && variable.size == 4;
    case VexaType_Int64: case VexaType_UInt64:
        return IsIntegerKind(variable.kind) && variable.size == 8;
    case VexaType_Float: return variable.kind == VexaHostKind::Float;
    case VexaType_Double: return variable.kind == VexaHostKind::Double;
    default: return true;  // never read: no term can be made of it
    }
}

// The parameter words of the declaration list; the rest (commas, parameter names, int64,
// uint64, double, void) add nothing.
bool IsParamWord(VexaTokenType token)
{
    switch (token) {
    case VexaType_Bool: case VexaType_String:
    case VexaType_Int: case VexaType_Int8: case VexaType_Int16:
    case VexaType_UInt: case VexaType_UInt8: case VexaType_UInt16:
    case VexaType_Float:
        return true;
    default:
        return false;
    }
}

// A declaration may start with any token: one that is no word of the table (a name) is given as
// "void", which no term reads either.
String GetTypeWord(int32_t type)
{
    const char16_t* text = GetTokenWord(type);
    return String(text != nullptr ? text : u"void");
}

} // namespace

VexaEngine::VexaEngine() = default;

VexaEngine::~VexaEngine()
{
    Clear();
}

// TYPE NAME
bool VexaEngine::MapHostVariable(const char16_t* declaration, const VexaHostVariable& variable)
{
    if (declaration == nullptr) return false;
    VexaParse parse(this, declaration, -1);
    String type_text;
    String name;
    VexaTokenType type = parse.GetToken(type_text);
    if (type == VexaToken_End || parse.GetToken(name) == VexaToken_End) {
        LogInfo(u"属性映射“%s”没有名称", declaration);
        return false;
    }
    if (FindPropertyMap(name) != nullptr) {
        LogInfo(u"重复属性名映射：“%s”", declaration);
        return false;
    }
    if (variable.address == nullptr) {
        LogError(u"属性映射“%s”没有宿主变量", declaration);
        return false;
    }
    if (!VariableFits(type, variable)) {
        LogError(u"属性映射“%s”的类型与宿主变量不符", declaration);
        return false;
    }
    auto record = std::make_unique<VexaPropertyMap>();
    record->type = type;
    record->address = variable.address;
    return property_map.Add(name, std::move(record));
}

// RET NAME(TYPE,TYPE,...)
bool VexaEngine::MapHostFunction(const char16_t* declaration, const VexaHostFunction& function)
{
    if (declaration == nullptr) return false;
    VexaParse parse(this, declaration, -1);
    String token_text;
    String name;
    VexaTokenType return_type = parse.GetToken(token_text);
    if (return_type == VexaToken_End || parse.GetToken(name) == VexaToken_End) return false;
    if (FindFuncMap(name) != nullptr) {
        LogInfo(u"重复函数名映射：“%s”", declaration);
        return false;
    }
    auto record = std::make_unique<VexaFuncMap>();
    record->return_type = return_type;
    if (!parse.SkipUntil(VexaToken_LeftParen, token_text)) return false;
    for (;;) {
        VexaTokenType token = parse.GetToken(token_text);
        if (token == VexaToken_End) return false;
        if (token == VexaToken_RightParen) break;
        if (IsParamWord(token)) record->param_types.Add(token);
    }

    if (!function.has_function || function.thunk == nullptr ||
        (function.needs_object && function.object == nullptr)) {
        LogError(u"函数映射“%s”没有宿主函数", declaration);
        return false;
    }
    bool params_fit = record->param_types.GetCount() == function.param_count;
    for (int i = 0; params_fit && i < function.param_count; ++i)
        params_fit = ParamFits(*record->param_types.GetItem(i), function.params[i]);
    if (!params_fit) {
        LogError(u"函数映射“%s”的参数与宿主函数不符", declaration);
        return false;
    }
    if (!ResultFits(return_type, function.result)) {
        LogError(u"函数映射“%s”的返回类型与宿主函数不符", declaration);
        return false;
    }

    record->object = function.object;
    std::memcpy(record->function, function.function, sizeof(record->function));
    record->thunk = function.thunk;
    record->pool = &literal_pool;
    return func_map.Add(name, std::move(record));
}

String GetDeclaration(const String& name, const VexaFuncMap& binding)
{
    String line = GetTypeWord(binding.return_type);
    line.Append(u" ");
    line.Append(name);
    line.Append(u"(");
    for (int32_t i = 0; i < binding.param_types.GetCount(); ++i) {
        if (i > 0) line.Append(u",");
        line.Append(GetTypeWord(*binding.param_types.GetItem(i)));
    }
    line.Append(u")");
    return line;
}

std::vector<String> VexaEngine::ListDeclarations() const
{
    std::vector<String> lines;
    func_map.ForEach([&](const String& name, const VexaFuncMap& binding) {
        lines.push_back(GetDeclaration(name, binding));
    });
    property_map.ForEach([&](const String& name, const VexaPropertyMap& binding) {
        String line = GetTypeWord(binding.type);
        line.Append(u" ");
        line.Append(name);
        lines.push_back(line);
    });
    return lines;
}

void VexaEngine::AddCompileNote(VexaCompileNote note)
{
    ++compile_note_count;
    if (compile_notes.size() < kKeptCompileNotes) compile_notes.push_back(std::move(note));
}

void VexaEngine::Clear()
{
    // The running command belongs to a script function: freeing it under the run loop would
    // pull the floor from under the host call that asked.
    if (run_depth > 0) {
        LogError(u"脚本正在运行，不能清除脚本函数");
        return;
    }
    // A host call run by the compile-time hook comes back into the compilation, which goes on
    // to call the functions compiled so far.
    if (compile_depth > 0) {
        LogError(u"脚本正在编译，不能清除脚本函数");
        return;
    }
    Stop();
    script_funcs.Clear();
    literal_pool.Clear();
}

VexaVM* CreateVexaEngine()
{
    return new VexaEngine();
}

} // namespace qel
