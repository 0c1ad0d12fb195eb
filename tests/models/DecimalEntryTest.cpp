/*
 * Checks the two steps from typed text to number: commas become points first, then the text is
 * parsed as a whole.
 */
#include "models/DecimalEntry.h"
#include <gtest/gtest.h>

namespace {
TEST(DecimalEntry, CommaBecomesAPoint) {
    EXPECT_EQ(normalizedDecimalEntry("172,5"), "172.5");
    EXPECT_EQ(normalizedDecimalEntry("1,2,3"), "1.2.3");
}

TEST(DecimalEntry, ReadsWholeDecimalNumbersOnly) {
    // An empty value means the text is refused. "1e999" must not turn into infinity, and "1,5"
    // fails because parsing does not replace commas itself.
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"172.5", 172.5}, {"80", 80.0},   {"0", 0.0},         {".5", 0.5},
        {"5.", 5.0},      {"-3", -3.0},   {"+7.25", 7.25},    {"1e2", 100.0},
        {"", {}},         {".", {}},      {"abc", {}},        {"172.5.3", {}},
        {"1,5", {}},      {" 80", {}},    {"80 ", {}},        {"12kg", {}},
        {"inf", {}},      {"nan", {}},    {"1e999", {}},      {"0x10", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseDecimalEntry(c.text), c.value) << c.text;
}
} // namespace
