// The story variables: the name rule, the operands, the eleven commands and the stream form.
#include <climits>

#include "engine/core/MemStream.h"
#include "engine/script/VexaEngine.h"
#include "game/story/GameValue.h"
#include "game/story/LittleEndian.h"
#include "StoryFixture.h"

namespace story_test {
namespace {

class GameValueTest : public StoryTest {
protected:
    avg::GameValue values{nullptr};
};

TEST_F(GameValueTest, TheNameRuleTellsSystemFlagsFromStoryVariables) {
    struct Case {
        const char16_t* name;
        bool system;
    };
    for (const Case& c : {Case{u"FLAG", true}, Case{u"F_A", true}, Case{u"SF_X", true}, Case{u"ab", true},
                          Case{u"sf_x", false}, Case{u"FL_A", false}, Case{u"S__", true}, Case{u"", true},
                          Case{nullptr, true}}) {
        // The name length goes into the failure message to tell the rows apart, since the char16_t
        // names are not printed; a null name reports 0.
        EXPECT_EQ(avg::IsSystemFlagName(c.name), c.system) << (c.name ? Text(qel::String(c.name)).size() : 0);
    }
}

// Each row runs on a fresh GameValue and an emptied SystemFlag, so rows cannot see each other's
// results.
TEST_F(GameValueTest, CommandsStoreByTheRule) {
    // Each row: the command on a fresh table and fresh flags, then where the result is.
    struct Case {
        const char* what;
        void (*run)(avg::GameValue&);
        const char16_t* name;
        int value;
        bool in_flags;
    };
    // The arithmetic rows wrap as 32-bit two's complement (2147483647 + 1 gives INT_MIN). RMOD
    // takes the dividend's sign (-7 mod 3 is -1) and RDIV truncates toward zero (-7 / 2 is -3). A
    // zero divisor, whether given as "0" or as the absent FL_Z, leaves 7 unchanged. The bit rows
    // use 12 (1100) and 10 (1010): AND gives 8, XOR gives 6, OR gives 14. RCOMBO2 gives 0 when
    // only the names are given, and 50 once system flags 2 and 3 hold 20 and 30.
    const Case cases[] = {
        {"RSET number", [](avg::GameValue& v) { v.RSET(u"FL_A", u"-12"); }, u"FL_A", -12, false},
        {"RSET name", [](avg::GameValue& v) { v.Set(qel::String(u"FL_B"), 9); v.RSET(u"FL_A", u"FL_B"); }, u"FL_A", 9, false},
        {"RSET absent name", [](avg::GameValue& v) { v.RSET(u"FL_A", u"FL_B"); }, u"FL_A", 0, false},
        {"RSET ON", [](avg::GameValue& v) { v.RSET(u"FL_A", u"ON"); }, u"FL_A", 1, false},
        {"RSET null operand", [](avg::GameValue& v) { v.RSET(u"FL_A", nullptr); }, u"FL_A", 0, false},
        {"RADD absent", [](avg::GameValue& v) { v.RADD(u"FL_A", u"5"); }, u"FL_A", 5, false},
        {"RSET SF_X", [](avg::GameValue& v) { v.RSET(u"SF_X", u"1"); }, u"SF_X", 1, true},
        {"RADD FLAG", [](avg::GameValue& v) { v.RADD(u"FLAG", u"1"); v.RADD(u"FLAG", u"1"); }, u"FLAG", 2, true},
        {"RADD wraps", [](avg::GameValue& v) { v.RSET(u"FL_A", u"2147483647"); v.RADD(u"FL_A", u"1"); }, u"FL_A", INT_MIN, false},
        {"RSUB wraps", [](avg::GameValue& v) { v.RSET(u"FL_A", u"-2147483648"); v.RSUB(u"FL_A", u"1"); }, u"FL_A", INT_MAX, false},
        {"RMUL wraps", [](avg::GameValue& v) { v.RSET(u"FL_A", u"-2147483648"); v.RMUL(u"FL_A", u"-1"); }, u"FL_A", INT_MIN, false},
        {"RMOD sign", [](avg::GameValue& v) { v.RSET(u"FL_A", u"-7"); v.RMOD(u"FL_A", u"3"); }, u"FL_A", -1, false},
        {"RDIV toward 0", [](avg::GameValue& v) { v.RSET(u"FL_A", u"-7"); v.RDIV(u"FL_A", u"2"); }, u"FL_A", -3, false},
        {"RDIV by 0", [](avg::GameValue& v) { v.RSET(u"FL_A", u"7"); v.RDIV(u"FL_A", u"0"); }, u"FL_A", 7, false},
        {"RMOD by 0", [](avg::GameValue& v) { v.RSET(u"FL_A", u"7"); v.RMOD(u"FL_A", u"FL_Z"); }, u"FL_A", 7, false},
        {"RDIV INT_MIN by -1", [](avg::GameValue& v) { v.RSET(u"FL_A", u"-2147483648"); v.RDIV(u"FL_A", u"-1"); }, u"FL_A", INT_MIN, false},
        {"RMOD INT_MIN by -1", [](avg::GameValue& v) { v.RSET(u"FL_A", u"-2147483648"); v.RMOD(u"FL_A", u"-1"); }, u"FL_A", 0, false},
        {"RAND", [](avg::GameValue& v) { v.RSET(u"FL_A", u"12"); v.RAND(u"FL_A", u"10"); }, u"FL_A", 8, false},
        {"RXOR", [](avg::GameValue& v) { v.RSET(u"FL_A", u"12"); v.RXOR(u"FL_A", u"10"); }, u"FL_A", 6, false},
        {"ROR", [](avg::GameValue& v) { v.RSET(u"FL_A", u"12"); v.ROR(u"FL_A", u"10"); }, u"FL_A", 14, false},
        {"RCOMBO2 names only", [](avg::GameValue& v) { v.RCOMBO2(u"FL_C", u"2", u"3"); }, u"FL_C", 0, false},
        {"RCOMBO2 flags 2 and 3", [](avg::GameValue& v) { avg::SetSystemFlag(u"2", 20); avg::SetSystemFlag(u"3", 30); v.RCOMBO2(u"FL_C", u"2", u"3"); }, u"FL_C", 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        avg::GameValue values(nullptr);
        // SystemFlag is a single shared table, unlike the per-row GameValue, so it must be cleared
        // before each row.
        avg::SystemFlag.Clear();
        c.run(values);
        EXPECT_EQ(values.GetOperandValue(c.name), c.value);
        // Find returns a negative index when the name is absent from this object's own table, so a
        // system-flag name must not land there.
        EXPECT_EQ(values.Find(qel::String(c.name)) < 0, c.in_flags);
        int flag = 0;
        // Get reports whether the name exists in SystemFlag and writes its value into flag; story
        // variables must not appear there.
        EXPECT_EQ(avg::SystemFlag.Get(qel::String(c.name), flag), c.in_flags);
    }
}

// A null name is ignored by both the setter and the adder. A division by zero on the absent FL_N
// does not create the entry, and reading a null name yields 0.
TEST_F(GameValueTest, ANullNameChangesNothingAndDivisionByZeroCreatesNothing) {
    values.RSET(nullptr, u"1");
    values.RADD(nullptr, u"1");
    values.RDIV(u"FL_N", u"0");
    EXPECT_EQ(values.GetCount(), 0);
    EXPECT_EQ(avg::SystemFlag.GetCount(), 0);
    EXPECT_EQ(values.RGET(nullptr), 0);
}

TEST_F(GameValueTest, CommandsRunFromAScript) {
    // Binding the GameValue to a live engine exposes RSET, RGET and RADD to script code by those
    // names.
    std::unique_ptr<qel::VexaVM> engine(qel::CreateVexaEngine());
    avg::GameValue bound(engine.get());
    const char16_t* script = u"func main() { RSET(\"FL_A\", \"4\"); if (RGET(\"FL_A\") == 4) { RADD(\"FL_A\", \"1\"); } }";
    ASSERT_TRUE(engine->AddScript(script, -1));
    ASSERT_TRUE(engine->Run(qel::String(u"main")));
    // The script sets 4, the comparison holds, and RADD brings FL_A to 5.
    EXPECT_EQ(bound.GetOperandValue(u"FL_A"), 5);
}

TEST_F(GameValueTest, TheStreamFormRoundTripsAndRefusesWhatIsNotThere) {
    values.RSET(u"FL_B", u"-2");
    values.RSET(u"FL_A", u"7");
    qel::MemStream stream;
    // The saved form is a little-endian 32-bit count, then for each entry its name string and a
    // little-endian 32-bit value, as the entry helper below writes it by hand.
    ASSERT_TRUE(values.SaveToStream(&stream));
    stream.SetPosition(0);
    avg::GameValue loaded(nullptr);
    ASSERT_TRUE(loaded.LoadFromStream(&stream));
    ASSERT_EQ(loaded.GetCount(), 2);
    EXPECT_EQ(loaded.GetOperandValue(u"FL_A"), 7);
    EXPECT_EQ(loaded.GetOperandValue(u"FL_B"), -2);

    // A count far beyond the bytes, and a name stored twice.
    auto entry = [](qel::MemStream& s, const char16_t* name, int value) {
        s.WriteString(qel::String(name));
        uint8_t bytes[4];
        avg::WriteInt32LE(value, bytes);
        s.Write(bytes, 4);
    };
    // The header claims 2147483647 entries but only one follows, so the load must fail on the
    // missing bytes.
    qel::MemStream huge;
    uint8_t count[4];
    avg::WriteInt32LE(0x7FFFFFFF, count);
    huge.Write(count, 4);
    entry(huge, u"FL_A", 1);
    huge.SetPosition(0);
    EXPECT_FALSE(loaded.LoadFromStream(&huge));
    // A failed load leaves the table empty rather than keeping the two variables loaded earlier.
    EXPECT_EQ(loaded.GetCount(), 0);

    qel::MemStream twice;
    avg::WriteInt32LE(2, count);
    twice.Write(count, 4);
    entry(twice, u"FL_A", 1);
    entry(twice, u"FL_A", 3);
    twice.SetPosition(0);
    // A name stored twice yields one entry holding the later value, 3.
    EXPECT_TRUE(loaded.LoadFromStream(&twice));
    EXPECT_EQ(loaded.GetCount(), 1);
    EXPECT_EQ(loaded.GetOperandValue(u"FL_A"), 3);

    // A cut entry fails.
    qel::MemStream cut;
    avg::WriteInt32LE(1, count);
    cut.Write(count, 4);
    // The name is written with no value bytes after it, so reading the entry runs out of data.
    cut.WriteString(qel::String(u"FL_LONGER_NAME"));
    cut.SetPosition(0);
    EXPECT_FALSE(loaded.LoadFromStream(&cut));
}

TEST_F(GameValueTest, CopyingSetsEveryVariable) {
    values.RSET(u"FL_A", u"1");
    values.RSET(u"FL_B", u"2");
    avg::GameValue next(nullptr);
    next.RSET(u"FL_B", u"9");
    next.RSET(u"FL_C", u"3");
    // The copy sets every variable of values into next without clearing next first. FL_B is
    // overwritten with 2 and FL_C survives, giving FL_A, FL_B and FL_C, three entries.
    next.CopyGameValues(values);
    EXPECT_EQ(next.GetCount(), 3);
    EXPECT_EQ(next.GetOperandValue(u"FL_B"), 2);
}

}  // namespace
}  // namespace story_test
