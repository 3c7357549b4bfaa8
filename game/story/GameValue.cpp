#include "game/story/GameValue.h"

#include <cwchar>

#include "engine/script/VexaVM.h"
#include "game/story/SystemFlag.h"

namespace avg {
namespace {

bool Equal(const char16_t* a, const char16_t* b) {
    while (*a != 0 && *a == *b) ++a, ++b;
    return *a == *b;
}

}  // namespace

bool IsSystemFlagName(const char16_t* name) {
    if (name == nullptr || name[0] == 0 || name[1] == 0 || name[2] == 0) return true;
    return name[0] == u'S' || name[2] != u'_';
}

GameValue::GameValue(qel::VexaVM* engine) {
    if (engine != nullptr) BindGameValueFunctions(engine, this);
}

GameValue::~GameValue() = default;

int GameValue::GetOperandValue(const char16_t* text) const {
    if (text == nullptr) text = u"";
    if (Equal(text, u"ON")) return 1;
    if (Equal(text, u"OFF")) return 0;
    if (IsSystemFlagName(text)) return GetSystemFlag(text);
    int value = 0;
    return Get(qel::String(text), value) ? value : 0;
}

int GameValue::GetNumberOrOperand(const char16_t* text) const {
    if (text == nullptr) return GetOperandValue(u"");
    if (text[0] != u'-' && (text[0] < u'0' || text[0] > u'9')) return GetOperandValue(text);
    bool negative = text[0] == u'-';
    int64_t value = 0;
    for (const char16_t* p = text + (negative ? 1 : 0); *p >= u'0' && *p <= u'9'; ++p)
        value = (value * 10 + (*p - u'0')) & 0xFFFFFFFF;
    return int(negative ? -value : value);
}

void GameValue::StoreValue(const char16_t* name, int value) {
    if (IsSystemFlagName(name))
        SetSystemFlag(name, value);
    else
        Set(qel::String(name), value);
}

int GameValue::RGET(const char16_t* name) {
    return GetOperandValue(name);
}

void GameValue::RSET(const char16_t* name, const char16_t* operand) {
    if (name == nullptr) return;
    StoreValue(name, GetNumberOrOperand(operand));
}

void BindGameValueFunctions(qel::VexaVM* engine, GameValue* values) {
    engine->MapMemberFunction(u"int  RGET(string)", values, &GameValue::RGET);
    engine->MapMemberFunction(u"void RSET(string,string)", values, &GameValue::RSET);
}

}  // namespace avg
