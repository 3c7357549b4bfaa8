/*
 * Keeps the scripts' named integers and runs the R* commands on them. Each command reads its
 * target through GetOperandValue, computes in wrapping 32-bit arithmetic and writes back through
 * StoreValue. StoreValue sends system-flag names to SetSystemFlag and every other name to the
 * inherited sorted table. Operands go through GetNumberOrOperand, so a leading '-' or digit is
 * parsed as a literal and anything else is read as a name. The constructor installs WriteItem and
 * ReadItem as the table's item bindings. LoadFromStream reads the count itself, checks it, and
 * reuses ReadItem for each entry.
 */
#include "game/story/GameValue.h"

#include <climits>

#include "engine/core/LogFrontEnds.h"
#include "engine/core/Stream.h"
#include "engine/script/VexaVM.h"
#include "game/story/LittleEndian.h"
#include "game/story/SystemFlag.h"

namespace avg {

namespace {

// Two's complement arithmetic in 32 bits: the scripts' numbers wrap, they never overflow.
int32_t Wrap(uint32_t bits) { return static_cast<int32_t>(bits); }
// The arithmetic is done in uint32_t, where overflow is defined, and converted back; for example
// WrapAdd(INT_MAX, 1) gives INT_MIN.
int32_t WrapAdd(int32_t a, int32_t b) { return Wrap(uint32_t(a) + uint32_t(b)); }
int32_t WrapSub(int32_t a, int32_t b) { return Wrap(uint32_t(a) - uint32_t(b)); }
int32_t WrapMul(int32_t a, int32_t b) { return Wrap(uint32_t(a) * uint32_t(b)); }

// Treating null as an empty name lets callers index name[0] without a check of their own.
const char16_t* OrEmpty(const char16_t* text) { return text != nullptr ? text : u""; }

}  // namespace

bool IsSystemFlagName(const char16_t* name) {
    name = OrEmpty(name);
    // The units are tested in order and the test stops at the terminator, so a short name is never
    // read past its end. For example "AB" stops at name[2] as a flag, "S01" is a flag by its 'S',
    // and "G0_x" has '_' third, so it is a table variable.
    if (name[0] == 0 || name[1] == 0 || name[2] == 0) return true;
    return name[0] == u'S' || name[2] != u'_';
}

GameValue::GameValue(qel::VexaVM* engine) {
    save_item = ItemBinding::Bind<&GameValue::WriteItem>(this);
    load_item = ItemBinding::Bind<&GameValue::ReadItem>(this);
    if (engine != nullptr) BindGameValueFunctions(engine, this);
}

GameValue::~GameValue() = default;

int GameValue::GetOperandValue(const char16_t* text) const {
    text = OrEmpty(text);
    // "ON" and "OFF" are tested before the flag rule, because as two-unit names they would
    // otherwise be read as system flags.
    if (qel::CompareStr(text, u"ON") == 0) return 1;
    if (qel::CompareStr(text, u"OFF") == 0) return 0;
    if (IsSystemFlagName(text)) return GetSystemFlag(text);
    int index = Find(qel::String(text));
    // A name not in the table reads as 0 and is not added.
    return index < 0 ? 0 : GetItem(index)->value;
}

int GameValue::GetNumberOrOperand(const char16_t* text) const {
    text = OrEmpty(text);
    // Only the first unit decides: "12abc" goes to ParseInt, while "+5" is not parsed and is read
    // as a (two-unit, so system-flag) name.
    if (text[0] == u'-' || (text[0] >= u'0' && text[0] <= u'9')) return qel::ParseInt(text);
    return GetOperandValue(text);
}

void GameValue::StoreValue(const char16_t* name, int value) {
    if (name == nullptr) return;
    if (IsSystemFlagName(name)) {
        SetSystemFlag(name, value);
    } else {
        Set(qel::String(name), value);
    }
}

void GameValue::CopyGameValues(const GameValue& source) {
    // Set updates keys already present and inserts new ones, so entries of this table that source
    // lacks keep their values.
    for (int i = source.GetCount() - 1; i >= 0; --i) {
        const auto* entry = source.GetItem(i);
        Set(entry->key, entry->value);
    }
}

bool GameValue::WriteItem(qel::Stream* stream, qel::String* key, int* value) {
    uint8_t bytes[4];
    WriteInt32LE(*value, bytes);
    // The && skips the value bytes once the name write has failed.
    return stream->WriteString(*key) && stream->Write(bytes, 4) == 4;
}

bool GameValue::ReadItem(qel::Stream* stream, qel::String* key, int* value) {
    uint8_t bytes[4];
    if (stream->ReadString(*key) < 0 || stream->Read(bytes, 4) != 4) {
        qel::LogInfo(u"变量数据不完整");
        return false;
    }
    *value = ReadInt32LE(bytes);
    return true;
}

bool GameValue::SaveToStream(qel::Stream* stream) {
    return qel::IndexData<qel::String, int>::SaveToStream(stream);
}

bool GameValue::LoadFromStream(qel::Stream* stream) {
    // Clear runs before the null check, so any failed load leaves the table empty, or holding only
    // the entries read before the failure.
    Clear();
    if (stream == nullptr) return false;
    uint8_t bytes[4];
    if (stream->Read(bytes, 4) != 4) {
        qel::LogInfo(u"变量数据不完整");
        return false;
    }
    const int32_t count = ReadInt32LE(bytes);
    // Each variable takes at least eight bytes (an empty name's count and the value).
    const int64_t remaining = stream->GetRemaining();
    // The product is taken in 64 bits so that a huge count cannot overflow. For example a count of
    // 3 with 20 bytes left needs at least 24 bytes and is rejected before anything is read.
    if (count < 0 || remaining < 0 || int64_t(count) * 8 > remaining) {
        qel::LogInfo(u"变量数据的个数<%d>超出剩余的数据", count);
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        qel::String key;
        int value = 0;
        if (!ReadItem(stream, &key, &value)) return false;
        Set(key, value);
    }
    return true;
}

bool GameValue::GetDivisor(const char16_t* name, const char16_t* operand, int32_t& divisor) const {
    if (name == nullptr) return false;
    // An operand naming an absent variable reads as 0, so it fails here like a literal 0.
    divisor = GetNumberOrOperand(operand);
    if (divisor != 0) return true;
    qel::LogInfo(u"变量<%s>不能除以0", name);
    return false;
}

int GameValue::RGET(const char16_t* name) { return GetOperandValue(name); }

void GameValue::RSET(const char16_t* name, const char16_t* operand) {
    if (name == nullptr) return;
    StoreValue(name, GetNumberOrOperand(operand));
}

void GameValue::RADD(const char16_t* name, const char16_t* operand) {
    if (name == nullptr) return;
    // The target is read with the same rule as it is stored, so a system-flag name adds to the
    // flag; for example a flag at 5 with operand "-2" becomes 3.
    StoreValue(name, WrapAdd(GetOperandValue(name), GetNumberOrOperand(operand)));
}

void GameValue::RSUB(const char16_t* name, const char16_t* operand) {
    if (name == nullptr) return;
    StoreValue(name, WrapSub(GetOperandValue(name), GetNumberOrOperand(operand)));
}

void GameValue::RMUL(const char16_t* name, const char16_t* operand) {
    if (name == nullptr) return;
    StoreValue(name, WrapMul(GetOperandValue(name), GetNumberOrOperand(operand)));
}

// Division by 0 keeps the variable as it was; INT_MIN by -1 wraps to INT_MIN, as RMUL by -1 does.
void GameValue::RDIV(const char16_t* name, const char16_t* operand) {
    int32_t divisor = 0;
    if (!GetDivisor(name, operand, divisor)) return;
    const int32_t current = GetOperandValue(name);
    // Division truncates toward zero: current -7 with divisor 2 stores -3.
    StoreValue(name, divisor == -1 ? WrapMul(current, -1) : current / divisor);
}

// As RDIV; INT_MIN % -1 gives 0. The result has the sign of the current value.
void GameValue::RMOD(const char16_t* name, const char16_t* operand) {
    int32_t divisor = 0;
    if (!GetDivisor(name, operand, divisor)) return;
    const int32_t current = GetOperandValue(name);
    // The result keeps the sign of current: -7 % 2 stores -1.
    StoreValue(name, divisor == -1 ? 0 : current % divisor);
}

void GameValue::RAND(const char16_t* name, const char16_t* operand) {
    if (name == nullptr) return;
    StoreValue(name, GetOperandValue(name) & GetNumberOrOperand(operand));
}

void GameValue::RXOR(const char16_t* name, const char16_t* operand) {
    if (name == nullptr) return;
    StoreValue(name, GetOperandValue(name) ^ GetNumberOrOperand(operand));
}

void GameValue::ROR(const char16_t* name, const char16_t* operand) {
    if (name == nullptr) return;
    StoreValue(name, GetOperandValue(name) | GetNumberOrOperand(operand));
}

void GameValue::RCOMBO2(const char16_t* name, const char16_t* a, const char16_t* b) {
    if (name == nullptr) return;
    // Both a and b go through GetOperandValue rather than GetNumberOrOperand, so a literal such as
    // "5" is read as a one-unit flag name, not as the number 5.
    StoreValue(name, WrapAdd(GetOperandValue(a), GetOperandValue(b)));
}

void BindGameValueFunctions(qel::VexaVM* engine, GameValue* values) {
    // Every command is bound with values as its object, so script calls act on this one table.
    engine->MapMemberFunction(u"int  RGET(string)", values, &GameValue::RGET);
    engine->MapMemberFunction(u"void RSET(string,string)", values, &GameValue::RSET);
    engine->MapMemberFunction(u"void RADD(string,string)", values, &GameValue::RADD);
    engine->MapMemberFunction(u"void RSUB(string,string)", values, &GameValue::RSUB);
    engine->MapMemberFunction(u"void RMUL(string,string)", values, &GameValue::RMUL);
    engine->MapMemberFunction(u"void RDIV(string,string)", values, &GameValue::RDIV);
    engine->MapMemberFunction(u"void RMOD(string,string)", values, &GameValue::RMOD);
    engine->MapMemberFunction(u"void RAND(string,string)", values, &GameValue::RAND);
    engine->MapMemberFunction(u"void RXOR(string,string)", values, &GameValue::RXOR);
    engine->MapMemberFunction(u"void ROR(string,string)", values, &GameValue::ROR);
    engine->MapMemberFunction(u"void RCOMBO2(string,string,string)", values, &GameValue::RCOMBO2);
}

}  // namespace avg
