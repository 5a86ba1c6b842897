/*
 * Checks IntegerText::Parse with one table of texts, rules and results: the whole text must be a
 * decimal number under the given rules, otherwise there is no value.
 */
#include "core/IntegerText.h"

#include <gtest/gtest.h>

#include <optional>

namespace pavo {
namespace {

TEST(IntegerText, ReadsWholeDecimalTextsOnlyUnderEachRule) {
    using R = IntegerText::Rules;
    constexpr auto kNone = std::nullopt;
    struct Case {
        const char* text;
        R rules;
        std::optional<int64_t> value;
    };
    // Covers a value one past the 32-bit signed maximum, leading zeros, and signs and blanks with
    // and without their rule. Blanks are accepted around the number but not between sign and
    // digits. Too many digits give kSaturated with the sign kept, not an empty result.
    const Case cases[] = {
        {"0", {}, 0},
        {"2147483648", {}, 2147483648},
        {"007", {}, 7},
        {"", {}, kNone},
        {"-5", {}, kNone},  // no sign in an unsigned field
        {"+5", {}, kNone},
        {"-5", {.sign = true}, -5},
        {"+5", {.sign = true}, 5},
        {"-", {.sign = true}, kNone},
        {"+-5", {.sign = true}, kNone},
        {"--5", {.sign = true}, kNone},
        {"1e3", {.sign = true}, kNone},
        {"12 ", {}, kNone},              // a blank is a character like any other...
        {" 12 ", {.blanks = true}, 12},  // ...unless the field ignores them
        {" -12", {.sign = true, .blanks = true}, -12},
        {"- 12", {.sign = true, .blanks = true}, kNone},
        {"   ", {.blanks = true}, kNone},
        {"0x10", {}, kNone},
        {"99999999999999999999999", {}, IntegerText::kSaturated},
        {"-99999999999999999999999", {.sign = true}, -IntegerText::kSaturated},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IntegerText::Parse(c.text, c.rules), c.value)
            << '"' << c.text << "\" sign " << c.rules.sign << " blanks " << c.rules.blanks;
    }
}

}  // namespace
}  // namespace pavo
