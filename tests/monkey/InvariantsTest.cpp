// The checks the monkey relies on find the faults they are there for.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "monkey/Invariants.h"

namespace pavo {
namespace {

// Puts one problem on a line for the failure output; an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& problems) {
    std::string s;
    for (const std::string& p : problems) {
        s += p + "\n";
    }
    return s;
}

// Changes one default AxisSettings per row and asks whether Masks stays silent. The first row
// changes nothing, so the defaults themselves must satisfy the rule.
TEST(InvariantsTest, MasksMustBeTheOrOfTheirFlags) {
    struct Case {
        const char* what;
        // A function per row lets a case set several fields at once, as a flag and its mask have
        // to change together to stay valid.
        std::function<void(AxisSettings&)> change;
        bool holds;
    };
    const Case cases[] = {
        {"defaults", [](AxisSettings&) {}, true},
        {"filter flag with its bit",
         [](AxisSettings& s) {
             s.filterIndex = 1;
             s.filterIn3 = 1;
             // 2 | 16 = 18, the bits of filterIndex and filterIn3; leaving out either one would
             // make the row fail.
             s.filterMask = 2 | 16;
         },
         true},
        {"filter flag without its bit", [](AxisSettings& s) { s.filterInpAlm = 1; }, false},
        {"filter bit without its flag", [](AxisSettings& s) { s.filterMask = 8; }, false},
        {"a bit no filter flag stands for", [](AxisSettings& s) { s.filterMask = 0x20; }, false},
        {"home-finished interrupt, bit 256",
         [](AxisSettings& s) {
             s.intHomeFinished = 1;
             s.intFactorMask = 256;
         },
         true},
        {"interrupt bit without its flag", [](AxisSettings& s) { s.intFactorMask = 128; }, false},
        {"a flag that is neither 0 nor 1",
         [](AxisSettings& s) {
             // The value 2 adds no bit, so the expected mask is 0 against the stored 128 and Masks
             // reports both the flag and the mask.
             s.intDriveFinished = 2;
             s.intFactorMask = 128;
         },
         false},
    };
    for (const Case& c : cases) {
        // Made anew for each row, so a change from one case cannot carry over into the next.
        AxisSettings s;
        c.change(s);
        std::vector<std::string> problems;
        Invariants::Masks(s, "axis", problems);
        // Only the presence of a problem is compared, not its text. The problems found are printed
        // when the expectation fails, which shows the rule that fired unexpectedly.
        EXPECT_EQ(problems.empty(), c.holds) << c.what << "\n" << Joined(problems);
    }
}

// Feeds made-up records and boxes to the overload that needs no window. Most failing rows break a
// single rule and keep the others, so that the rule under test is the one that makes them fail.
TEST(InvariantsTest, AxisDispositionAndWhatTheBoxesShow) {
    using Box = Invariants::ComboView;
    // The rows select by index, and the index means a different axis in each list: 1 is X-Axis in
    // `all`, Y-Axis in `notX` and Z-Axis in `notXY`.
    const std::vector<std::string> all{"None", "X-Axis", "Y-Axis", "Z-Axis", "U-Axis"};
    const std::vector<std::string> notX{"None", "Y-Axis", "Z-Axis", "U-Axis"};
    const std::vector<std::string> notXY{"None", "Z-Axis", "U-Axis"};
    // `main`, `second` and `third` are axis mask values as in the record, while the number in each
    // Box is a position in its list. `member` stands for the window's own copy of the main axis.
    struct Case {
        const char* what;
        int32_t main, second, third;
        uint32_t member;
        Box mainBox, secondBox, thirdBox;
        bool holds;
    };
    // "one axis twice" breaks three rules: X has two roles, the 2nd box still offers X, and the
    // 3rd box lacks Y, Z and U. "not an axis" stops at the first check, so its boxes are not
    // looked at.
    const Case cases[] = {
        {"nothing chosen", 0, 0, 0, 0, {all, 0}, {{"None"}, 0}, {{"None"}, 0}, true},
        {"three axes", 1, 2, 4, 1, {all, 1}, {notX, 1}, {notXY, 1}, true},
        {"an unused box keeps an old list", 0, 0, 0, 0, {all, 0}, {notX, 0}, {notXY, 0}, true},
        {"2nd without main", 0, 2, 0, 0, {all, 0}, {notX, 1}, {{"None"}, 0}, false},
        {"3rd without 2nd", 1, 0, 4, 1, {all, 1}, {notX, 0}, {notXY, 1}, false},
        {"one axis twice", 1, 1, 0, 1, {all, 1}, {all, 1}, {{"None"}, 0}, false},
        {"not an axis", 3, 0, 0, 3, {all, 0}, {{"None"}, 0}, {{"None"}, 0}, false},
        {"m_MainAxis behind the record",
         2,
         0,
         0,
         1,
         {all, 2},
         {{"None", "X-Axis", "Z-Axis", "U-Axis"}, 0},
         {{"None"}, 0},
         false},
        {"main box shows another axis", 1, 0, 0, 1, {all, 2}, {notX, 0}, {{"None"}, 0}, false},
        {"2nd box shows an axis the record lacks",
         1,
         0,
         0,
         1,
         {all, 1},
         {notX, 2},
         {{"None"}, 0},
         false},
        {"2nd box offers the main axis", 1, 2, 0, 1, {all, 1}, {all, 2}, {notXY, 0}, false},
        {"3rd box without selection", 1, 2, 0, 1, {all, 1}, {notX, 1}, {notXY, -1}, false},
    };
    for (const Case& c : cases) {
        InterpParams p;
        p.mainAxis = c.main;
        p.secondAxis = c.second;
        p.thirdAxis = c.third;
        std::vector<std::string> problems;
        Invariants::Disposition(p, c.member, c.mainBox, c.secondBox, c.thirdBox, problems);
        EXPECT_EQ(problems.empty(), c.holds) << c.what << "\n" << Joined(problems);
    }
}

// Runs the pane check against the program's real ErrorText tables, so a changed error name can
// make a row fail here.
TEST(InvariantsTest, StatusPanesHoldOnlyWhatTheResultRoutinesWrite) {
    struct Case {
        const char* p0;
        const char* p1;
        const char* p2;
        bool basicOp;
        bool holds;
    };
    // The same three panes for -261 appear with `basicOp` false and true: the short name holds in
    // the first and is refused in the second, where the longer text is due. The rows after the
    // comment each spoil one pane or combine panes that do not belong together.
    const Case cases[] = {
        {" ", " ", " ", false, true},
        {"Error Code: -316", "kv4mx_scan()", "ERROR_NO_CARD_FOUND", false, true},
        {"Error Code: -238", "kv4mx_get_speed()", "", false, true},
        {"Error Code: -303", "kv4mx_t_line2_move()", "ERROR_OCCURS_IN_AXIS_XY", false, true},
        {"Error Code: 0", "kv4mx_motion_done()", "DRIVE_FINISH_WITH_STOP_COMMAND", true, true},
        {"Error Code: -261", "kv4mx_set_mpg()",
         "ERROR_INVALID_MPG_SPEED (Speed >= 2*(MaxFrq.*PulseRatio)", true, true},
        {"Error Code: -261", "kv4mx_set_mpg()", "ERROR_INVALID_MPG_SPEED", false, true},
        // Not from one call of the routines:
        {"Error Code: -261", "kv4mx_set_mpg()", "ERROR_INVALID_MPG_SPEED", true, false},
        {"Error Code: -316", "kv4mx_scan()", "ERROR_INVALID_AXIS", false, false},
        {"Error Code: -5", "kv4mx_reset()", "DRIVE_FINISH_WITH_STOP_COMMAND", false, false},
        {"Error Code: 0", "kv4mx_reset()", "DRIVE_FINISH_WITH_ALARM", false, false},
        {" ", " ", "ERROR_NO_CARD_FOUND", false, false},
        {"", "", "", false, false},
        {"Error Code: -3x", "kv4mx_reset()", "", false, false},
        {"Error Code: -0316", "kv4mx_scan()", "ERROR_NO_CARD_FOUND", false, false},
        {"Error Code: -316", "kv4mx_scan", "ERROR_NO_CARD_FOUND", false, false},
        {"Error Code: -316", "scan()", "ERROR_NO_CARD_FOUND", false, false},
        {"12345", "kv4mx_scan()", "ERROR_NO_CARD_FOUND", false, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> problems;
        Invariants::Panes(c.p0, c.p1, c.p2, c.basicOp, problems);
        // The panes themselves identify the row in the output, as these cases have no description.
        EXPECT_EQ(problems.empty(), c.holds) << "[" << c.p0 << "|" << c.p1 << "|" << c.p2 << "]\n"
                                             << Joined(problems);
    }
}

// AllowedMessage compares complete texts, so the refused rows include the first half of an allowed
// message and the empty string.
TEST(InvariantsTest, OnlyTheConfigurationFileAndTreeMessagesAreAllowed) {
    struct Case {
        const char* text;
        bool allowed;
    };
    // The two-line message is tried with "\n" here; AllowedMessage takes "\r\n" as well.
    const Case cases[] = {
        {"Open the Configuration file failed", true},
        {"Access the Configuration file failed", true},
        {"Create the Configuration file failed", true},
        {"The Hardware configuration is not compatible with the Configuration file\n"
         " Please check the CARD ID in KV4MX Modules ",
         true},
        {"Incorrect m_ActiveSlotNo or m_ActiveAxis", true},
        {"The Hardware configuration is not compatible with the Configuration file", false},
        {"No kv4mx is available on your system, please check the system", false},
        {"kv4mx_open_all() failed, please check all cards are free", false},
        {"Error Code: -316", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Invariants::AllowedMessage(c.text), c.allowed) << c.text;
    }
}

}  // namespace
}  // namespace pavo
