#pragma once
// The story variables of one game unit: named signed 32-bit integers kept sorted by name. Names
// that follow the system-flag rule are not kept here but in the flags that survive across saved
// games (SystemFlag.h). The eleven R* commands that the scripts use on both are bound on the unit's
// engine by the constructor. Main thread only.
#include <cstdint>

#include "engine/core/IndexData.h"
#include "engine/core/String.h"

namespace qel {
class Stream;
class VexaVM;
}

namespace avg {

// True for a system-flag name: it starts with 'S', or its third unit is not '_', or it is shorter
// than three units. Null counts as empty.
bool IsSystemFlagName(const char16_t* name);

class GameValue : public qel::IndexData<qel::String, int> {
public:
    // An empty table; binds the commands on engine (none when engine is null).
    explicit GameValue(qel::VexaVM* engine);
    ~GameValue() override;

    // "ON" 1, "OFF" 0, a system flag's value, or this table's value; 0 when absent. Null counts as
    // an empty name.
    int GetOperandValue(const char16_t* text) const;
    // A number when the text starts with '-' or a digit, else GetOperandValue.
    int GetNumberOrOperand(const char16_t* text) const;
    // Stores value under name: a system-flag name sets the flag, any other sets this table.
    void StoreValue(const char16_t* name, int value);
    // Sets every variable of source into this table.
    void CopyGameValues(const GameValue& source);

    // The stream form: int32 count, then per variable in key order its name (u32 count of UTF-16
    // units, the units) and its value (int32), little-endian. Loading clears the table first; a
    // count that is negative or passes the bytes left, or an entry cut short, fails with a log line;
    // entries are stored by Set, so a name stored twice keeps one entry (the last value).
    bool SaveToStream(qel::Stream* stream);
    bool LoadFromStream(qel::Stream* stream);

    int RGET(const char16_t* name);
    void RSET(const char16_t* name, const char16_t* operand);
    void RADD(const char16_t* name, const char16_t* operand);
    void RSUB(const char16_t* name, const char16_t* operand);
    void RMUL(const char16_t* name, const char16_t* operand);
    void RDIV(const char16_t* name, const char16_t* operand);
    void RMOD(const char16_t* name, const char16_t* operand);
    void RAND(const char16_t* name, const char16_t* operand);
    void RXOR(const char16_t* name, const char16_t* operand);
    void ROR(const char16_t* name, const char16_t* operand);
    void RCOMBO2(const char16_t* name, const char16_t* a, const char16_t* b);

private:
    // The operand of RDIV and RMOD; false (logged) for 0 or a null name.
    bool GetDivisor(const char16_t* name, const char16_t* operand, int32_t& divisor) const;
    bool WriteItem(qel::Stream* stream, qel::String* key, int* value);
    bool ReadItem(qel::Stream* stream, qel::String* key, int* value);
};

// Binds the eleven commands on engine with values as their object.
void BindGameValueFunctions(qel::VexaVM* engine, GameValue* values);

}  // namespace avg
