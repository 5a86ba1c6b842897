// The SL+ and SL- edits: validation of every keystroke and of text written from code.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "config/ConfigWindowFixture.h"
#include "platform/testing/Robot.h"

namespace pavo::test {
namespace {

// The cases below fix the ranges: this edit takes 0 to 2147483647 and the minus edit takes
// -2147483647 to 0, so the lowest 32-bit value, -2147483648, is outside both.
constexpr int kPlus = ConfigDialog::kSoftLimitPlus;
constexpr int kMinus = ConfigDialog::kSoftLimitMinus;
// The difference matters because typed input is checked after each key, so the intermediate texts
// have to survive too, while written input is checked once as a whole.
enum class Input { Typed, Written };

// Text and value are listed separately because they can differ: seven backspaces on "-1000000"
// leave the text "-", while the field keeps -1, the last number that could be read.
struct EditCase {
    const char* name;
    int edit;
    int32_t stored;  // value in the table when the window opens
    Input how;       // typed key by key ("\b" is Backspace) or written from code at once
    const char* input;
    const char* text;  // the edit's text afterwards
    int32_t value;     // the field afterwards
    // Counts the beeps over the whole input. A refused or corrected change beeps once; an accepted
    // one, a lone "-" in the minus edit included, is silent.
    int beeps;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// a byte dump of the struct.
void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.name;
}

class SoftLimitEditTest : public ConfigWindowTest,
                          public ::testing::WithParamInterface<EditCase> {};

constexpr Input T = Input::Typed;
constexpr Input W = Input::Written;

// "Stored" in a case name means the last valid value, not necessarily the one the window opened
// with. In PlusBackspacedToEmptyRestoresLastValue six backspaces reduce 1000000 to 1, and the
// seventh empties the edit, so 1 comes back with one beep.
const EditCase kCases[] = {
    {"PlusDigitAppended", kPlus, 1000000, T, "5", "10000005", 10000005, 0},
    {"PlusBackspacedToEmptyRestoresLastValue", kPlus, 1000000, T, "\b\b\b\b\b\b\b", "1", 1, 1},
    {"PlusLetterRestoresStored", kPlus, 1000000, T, "x", "1000000", 1000000, 1},
    {"PlusAboveRangeClampedToMax", kPlus, 214748364, T, "8", "2147483647", 2147483647, 1},
    {"PlusMaxAccepted", kPlus, 214748364, T, "7", "2147483647", 2147483647, 0},
    {"PlusNegativeBecomesZero", kPlus, 1000000, W, "-5", "0", 0, 1},
    {"PlusLoneMinusRestoresStored", kPlus, 1000000, W, "-", "1000000", 1000000, 1},
    {"PlusEmptyRestoresStored", kPlus, 1000000, W, "", "1000000", 1000000, 1},
    {"PlusHugeClampedToMax", kPlus, 1000000, W, "99999999999", "2147483647", 2147483647, 1},
    {"PlusZeroAccepted", kPlus, 1000000, W, "0", "0", 0, 0},
    {"PlusSpaceIsNotANumber", kPlus, 1000000, W, " 12", "1000000", 1000000, 1},
    {"MinusLoneSignAcceptedThenDigit", kMinus, -1000000, T, "\b\b\b\b\b\b\b5", "-5", -5, 0},
    {"MinusLoneSignKeepsStoredValue", kMinus, -1000000, T, "\b\b\b\b\b\b\b", "-", -1, 0},
    {"MinusEmptyRestoresStored", kMinus, -1000000, T, "\b\b\b\b\b\b\b\b", "-1", -1, 1},
    {"MinusPositiveBecomesZero", kMinus, 0, T, "1", "0", 0, 1},
    {"MinusLowest32BitValueBecomesMostNegativeLimit", kMinus, -1000000, T,
     "\b\b\b\b\b\b\b2147483648", "-2147483647", -2147483647, 1},
    {"MinusMostNegativeLimitAccepted", kMinus, -214748364, T, "7", "-2147483647", -2147483647, 0},
    {"MinusLetterAfterSignRestoresStored", kMinus, -1000000, T, "\b\b\b\b\b\b\bx", "-1", -1, 1},
    {"MinusHugeNegativeClamped", kMinus, -1000000, W, "-99999999999", "-2147483647", -2147483647,
     1},
    {"MinusWrittenLowest32BitValue", kMinus, -1000000, W, "-2147483648", "-2147483647", -2147483647,
     1},
    {"MinusWrittenPositiveBecomesZero", kMinus, -1000000, W, "1", "0", 0, 1},
    {"MinusLettersRestoreStored", kMinus, -1000000, W, "abc", "-1000000", -1000000, 1},
    {"MinusWrittenLoneSignSilent", kMinus, -1000000, W, "-", "-", -1000000, 0},
    {"MinusZeroAccepted", kMinus, -1000000, W, "0", "0", 0, 0},
};

TEST_P(SoftLimitEditTest, EveryChangeIsValidated) {
    const EditCase& c = GetParam();
    // The entry has to be in the table before the window runs on it. The conditional yields a
    // reference to one of the two limits, so only the limit under test is overwritten.
    SetStored(1, 1, [&](AxisSettings& s) {
        s.softLimitEnable = 1;
        (c.edit == kPlus ? s.softLimitPlus : s.softLimitMinus) = c.stored;
    });
    ConfigDialog dlg(1, 1);
    Run(dlg, [&](ConfigDialog& d) {
        // Taken inside the modal run, so a beep made while the window was opening is not charged
        // to the input.
        const int beepsBefore = prompts_.Beeps();
        if (c.how == Input::Typed) {
            pf::Robot::Type(d, c.edit, c.input);
        } else {
            // Replaces the whole text in one step, so "-5" arrives without the lone "-" that
            // typing it would produce first.
            d.SetItemText(c.edit, c.input);
        }
        EXPECT_EQ(d.GetItemText(c.edit), c.text);
        // Checked while the window is still open, because this is the working copy and not yet the
        // table entry.
        EXPECT_EQ(c.edit == kPlus ? d.m_AxisCfg.softLimitPlus : d.m_AxisCfg.softLimitMinus,
                  c.value);
        EXPECT_EQ(prompts_.Beeps() - beepsBefore, c.beeps);
    });
}

// GoogleTest needs these names to be unique and made of letters, digits and underscores, which
// binds the name of any case added to the table.
INSTANTIATE_TEST_SUITE_P(Edits, SoftLimitEditTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A typed limit is part of the working copy: leaving the window sends it to the module.
TEST_F(ConfigWindowTest, TypedLimitsReachTheModuleOnClose) {
    // Only the enable flag is set, so the limits keep the fixture's defaults, and the backspace
    // counts below depend on how many digits those have.
    SetStored(1, 2, [](AxisSettings& s) { s.softLimitEnable = 1; });
    ConfigDialog dlg(1, 2);
    Run(dlg, [&](ConfigDialog& d) {
        pf::Robot::Type(d, ConfigDialog::kSoftLimitPlus, "\b\b\b");
        pf::Robot::Type(d, ConfigDialog::kSoftLimitMinus, "\b\b\b\b\b\b\b42");
    });
    EXPECT_EQ(Stored(1, 2).softLimitPlus, 1000);
    EXPECT_EQ(Stored(1, 2).softLimitMinus, -42);
    // The fixture had already applied every axis and cleared the call list, so a single call here
    // means that both edits went out together on leaving, not key by key. The first two arguments
    // are slot and axis, the last two the plus and minus limits.
    const auto calls = driver_.CallsTo("kv4mx_set_softlimit");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args, (std::vector<int64_t>{1, 2, 3, 0, 1000, -42}));
}

// Limits outside the edits' ranges (possible from a foreign file) are corrected when shown,
// so what the edits show is what will be stored.
TEST_F(ConfigWindowTest, OutOfRangeStoredLimitsAreCorrectedWhenShown) {
    // SetStored writes to the table without passing through the edits, which is how values with
    // the wrong sign for their edit can get in.
    SetStored(3, 1, [](AxisSettings& s) {
        s.softLimitEnable = 1;
        s.softLimitPlus = -5;
        s.softLimitMinus = 7;
    });
    ConfigDialog dlg(3, 1);
    Run(dlg, [&](ConfigDialog& d) {
        EXPECT_EQ(d.GetItemText(ConfigDialog::kSoftLimitPlus), "0");
        EXPECT_EQ(d.GetItemText(ConfigDialog::kSoftLimitMinus), "0");
        EXPECT_EQ(d.m_AxisCfg.softLimitPlus, 0);
        EXPECT_EQ(d.m_AxisCfg.softLimitMinus, 0);
        // One beep for each corrected limit, although nothing was typed.
        EXPECT_EQ(prompts_.Beeps(), 2);
    });
    // The corrected values replace the bad ones in the table once the window is left, even without
    // any input from the user.
    EXPECT_EQ(Stored(3, 1).softLimitPlus, 0);
    EXPECT_EQ(Stored(3, 1).softLimitMinus, 0);
}

}  // namespace
}  // namespace pavo::test
