/*
 * Checks which values make an environment flag count as set, and that an unset variable is neither
 * set nor has any value.
 */
#include "engine/platform/Environment.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(Environment, FlagValues) {
    struct Case { const char* value; bool set; } cases[] = {
        {"1", true}, {"yes", true}, {"", false}, {"0", false}, {"false", false}};
    for (const auto& c : cases) {
        setenv("KESTRIN_TEST_FLAG", c.value, 1);
        EXPECT_EQ(qel::platform::IsEnvironmentFlagSet("KESTRIN_TEST_FLAG"), c.set) << c.value;
    }
    // Removed, so the last two checks see no variable at all rather than the last value set.
    unsetenv("KESTRIN_TEST_FLAG");
    EXPECT_FALSE(qel::platform::IsEnvironmentFlagSet("KESTRIN_TEST_FLAG"));
    EXPECT_FALSE(qel::platform::GetEnvironment("KESTRIN_TEST_FLAG").has_value());
}
