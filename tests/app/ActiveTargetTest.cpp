// What the active window works on, as the scope and the Machine panel are handed it: one answer
// for every window, asked again when the window in front or its selection changes.
#include "app/ActiveTarget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppRun.h"
#include "app/AppScope.h"
#include "basic/BasicOpDialog.h"
#include "config/ConfigDialog.h"
#include "interp/InterpDialog.h"
#include "platform/DialogTemplate.h"
#include "platform/testing/Robot.h"

namespace pavo {
namespace {

constexpr int kConfigTree = 1016, kBasicTree = 1018;
constexpr int kToBasicOperation = 1, kReturn = 2;
constexpr int kStartConfig = 1000;

// slot, axes and letters in one line, for comparing answers: "3 U" or "1 X,Y,Z xy";
// "-" for a window that chooses no axes, then its module.
std::string Brief(const WorkTarget& t) {
    std::string s = t.window + ": ";
    // A window that chooses no axes returns here, before its letters and its interpolation flag
    // are looked at, so neither can show up in the compared text.
    if (!t.choosesAxes) {
        return s + "- " + std::to_string(t.slot);
    }
    s += std::to_string(t.slot);
    std::string letters;
    for (const std::string& l : t.letters) {
        // Places without an axis hold an empty letter and are passed over, so X alone gives "X"
        // and not "X,,".
        if (!l.empty()) {
            letters += (letters.empty() ? "" : ",") + l;
        }
    }
    s += " " + (letters.empty() ? "none" : letters);
    return t.interpolation ? s + " xy" : s;
}

// Builds the windows without running them and compares the answer drawn from their members. Axes
// are given as bits: X is 1, Y is 2, Z is 4 and U is 8, so slot 3 with 8 reads "3 U".
TEST(ActiveTargetOf, EachWindowAnswersWithItsSelection) {
    RecordingDriver driver;
    BasicOpDialog basic(3, 8);
    ConfigDialog config(1, 2);
    // Without a slot the axis passed in does not count: the answer is slot 255 and no letters,
    // even though axis 1 was given.
    BasicOpDialog basicNone(kNoSlot, 1);
    InterpDialog line3(1);
    line3.m_MainAxis = 1;
    line3.m_Interp.secondAxis = 2;
    line3.m_Interp.thirdAxis = 4;
    line3.m_Interp.interpMode = 1;  // three-axis line
    InterpDialog arc(3);
    arc.m_MainAxis = 4;
    arc.m_Interp.secondAxis = 8;
    arc.m_Interp.thirdAxis = 1;  // chosen, but an arc has two axes
    arc.m_Interp.interpMode = 2;
    MainDialog start(2, driver, nullptr);
    pf::Dialog other(pf::ParseDialogTemplate(
        R"({"id": 906, "caption": "Other", "size": [60, 20], "controls": []})", "other"));
    const struct {
        const pf::Dialog* window;
        std::string expected;
    } cases[] = {
        {&basic, "Basic Operation: 3 U"},
        {&config, "Axis Configuration: 1 Y"},
        {&basicNone, "Basic Operation: 255 none"},
        {&line3, "Interpolation Move: 1 X,Y,Z xy"},
        {&arc, "Interpolation Move: 3 Z,U xy"},
        {&start, "kv4mx_Pavo: - 255"},
        {&other, "Other: - 255"},
        {nullptr, ": - 255"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Brief(ActiveTarget::Of(c.window)), c.expected);
    }
    // Brief leaves out the numbers, so the axis bits are checked here: the chosen axis comes first
    // and the unused places are zero.
    EXPECT_EQ(ActiveTarget::Of(&basic).axes, (std::array<uint32_t, 3>{8, 0, 0}));
}

class ActiveTargetTest : public AppTest {
protected:
    ActiveTarget target;
    std::vector<std::string> heard;
    // Members are initialised in the order they are declared, so this line has to stay below
    // target and heard, which the listener and the call use.
    uint64_t key = target.Listen([this](const WorkTarget& t) { heard.push_back(Brief(t)); });
};

TEST_F(ActiveTargetTest, AnswersAgainOnlyWhenTheWindowInFrontOrItsSelectionChanges) {
    AppScope scope(driver, target, false);
    RunApp([&](MainDialog& main) {
        EXPECT_EQ(heard, (std::vector<std::string>{"kv4mx_Pavo: - 255"}));
        // What to do in a mode window has to be queued before the click that opens it, because the
        // body runs inside that window's modal run.
        NextWindow(
            [&](pf::Dialog& d) {
                pf::Robot::PressFunctionKey(d, AppScope::kOpenKey);
                ASSERT_TRUE(scope.Window().IsWindowOpen());
                heard.clear();
                clock.Advance(500);  // fifty samples, no question
                EXPECT_TRUE(heard.empty());
                pf::Robot::PickTreeItem(d, kConfigTree, FindItem(d, kConfigTree, 3, "U"));
                EXPECT_EQ(heard, (std::vector<std::string>{"Axis Configuration: 3 U"}));
                EXPECT_EQ(scope.Window().Target().letters[0], "U") << "handed on at once";
            },
            kToBasicOperation);
        main.SendClick(kStartConfig);
        // The configuration window was left with the Basic Operation button, so the next window
        // opens from the chain timer and not from a click. This body must be in place before the
        // clock reaches that timer.
        NextWindow(
            [&](pf::Dialog& d) {
                EXPECT_EQ(target.Current().window, "Basic Operation");
                // Drops what was heard while the window opened, so that the lists compared here
                // and after the return start with the pick of Y.
                heard.clear();
                pf::Robot::PickTreeItem(d, kBasicTree, FindItem(d, kBasicTree, 1, "Y"));
                EXPECT_EQ(heard, (std::vector<std::string>{"Basic Operation: 1 Y"}));
            },
            kReturn);
        // The last two answers come from the start window: first with slot 3, chosen in the
        // configuration window, then with slot 1, chosen in Basic Operation.
        clock.Advance(MainDialog::kChainTimerMs);  // opens Basic Operation
        // Back in the start window, which then goes on with the module chosen last.
        EXPECT_EQ(heard, (std::vector<std::string>{"Basic Operation: 1 Y", "kv4mx_Pavo: - 3",
                                                   "kv4mx_Pavo: - 1"}));
    });
}

TEST_F(ActiveTargetTest, TheInterpolationAxesAndModeAreHeardAsTheyAreChosen) {
    RunApp([&](MainDialog& main) {
        NextWindow(
            [&](pf::Dialog& d) {
                auto& interp = dynamic_cast<InterpDialog&>(d);
                heard.clear();
                pf::Robot::PickComboItem(d, InterpDialog::IDC_MAIN_AXIS, 1);  // X
                // Looks at the latest answer alone, since a single pick may be answered more than
                // once.
                EXPECT_EQ(heard.back(), "Interpolation Move: 1 X xy");
                pf::Robot::PickComboItem(d, InterpDialog::IDC_SECOND_AXIS, 1);  // Y
                EXPECT_EQ(heard.back(), "Interpolation Move: 1 X,Y xy");
                pf::Robot::Click(d, InterpDialog::IDC_LINEAR3D);
                pf::Robot::PickComboItem(d, InterpDialog::IDC_THIRD_AXIS, 1);  // Z
                // Makes sure that the pick really gave Z, bit 4, before the letters are compared;
                // otherwise a different item order in the box would look like a wrong answer.
                ASSERT_EQ(interp.m_Interp.thirdAxis, 4);
                EXPECT_EQ(heard.back(), "Interpolation Move: 1 X,Y,Z xy");
                // Going back to the two-axis line must take Z out of the answer without any new
                // pick in the axis boxes.
                pf::Robot::Click(d, InterpDialog::IDC_LINEAR2D);
                EXPECT_EQ(heard.back(), "Interpolation Move: 1 X,Y xy");
            },
            kReturn);
        main.SendClick(1002);
    });
    target.Unlisten(key);
}

}  // namespace
}  // namespace pavo
