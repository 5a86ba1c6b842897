// The Basic Operation window from the keyboard alone, through real key events, over the
// simulated modules.
#include <gtest/gtest.h>

#include <vector>

#include "basic/BasicOpSimFixture.h"
#include "platform/testing/Robot.h"

namespace pavo::test {
namespace {

using pf::Robot;
using Key = pf::Robot::Key;

class BasicOpKeyboard : public BasicOpSim {};

TEST_F(BasicOpKeyboard, ArrowKeysReachAndCheckEveryRadioOfEveryGroup) {
    // Sym and Asym take part in the T and S profiles only, so the speed profile starts from T
    // and comes round to it before them.
    const std::vector<std::vector<int>> groups = {
        {D::kRadioPointToPoint, D::kRadioContinuous, D::kRadioMpg},
        {D::kRadioT, D::kRadioS, D::kRadioConst},
        {D::kRadioSym, D::kRadioAsym},
    };
    Run([&](D& d) {
        for (const std::vector<int>& group : groups) {
            d.SetFocusItem(group.front());
            ASSERT_EQ(d.GetFocusItem(), group.front());
            // Down through the group and round to where it started.
            for (size_t i = 1; i <= group.size(); ++i) {
                const int expected = group[i % group.size()];
                Robot::Press(d, Key::Down);
                EXPECT_EQ(d.GetFocusItem(), expected);
                for (int radio : group) {
                    EXPECT_EQ(d.GetCheck(radio), radio == expected ? 1 : 0)
                        << "radio " << radio << " after reaching " << expected;
                }
            }
        }
        // The window heard every pick: Conti Output through the keyboard takes no pulse count.
        d.SetFocusItem(D::kRadioPointToPoint);
        Robot::Press(d, Key::Down);
        EXPECT_EQ(d.GetCheck(D::kRadioContinuous), 1);
        EXPECT_FALSE(d.IsItemEnabled(D::kEditP));
    });
}

TEST_F(BasicOpKeyboard, TabEntersEachRadioGroupAtItsCheckedRadio) {
    Run([&](D& d) {
        d.SetFocusItem(D::kRadioPointToPoint);
        Robot::Press(d, Key::Down);  // Conti Output
        Robot::Press(d, Key::Tab);
        const int profile = d.GetCheck(D::kRadioConst) ? D::kRadioConst
                            : d.GetCheck(D::kRadioT)   ? D::kRadioT
                                                       : D::kRadioS;
        EXPECT_EQ(d.GetFocusItem(), profile) << "the speed profile's checked radio";
        Robot::Press(d, Key::ShiftTab);
        EXPECT_EQ(d.GetFocusItem(), D::kRadioContinuous);
        Robot::Press(d, Key::ShiftTab);
        EXPECT_NE(d.GetFocusItem(), D::kRadioPointToPoint) << "Shift+Tab leaves the group";
        EXPECT_NE(d.GetFocusItem(), D::kRadioContinuous);
    });
}

TEST_F(BasicOpKeyboard, AfterForwardFromTheKeyboardNoButtonHoldsTheFocus) {
    Run([&](D& d) {
        d.SetFocusItem(D::kRadioPointToPoint);
        Robot::Press(d, Key::Down);  // Conti Output: runs until stopped
        d.SetFocusItem(D::kButtonForward);
        Robot::Press(d, Key::Space);
        ASSERT_FALSE(d.IsItemEnabled(D::kButtonForward)) << "the move started";
        EXPECT_NE(d.GetFocusItem(), D::kButtonReturn);
        EXPECT_EQ(d.GetFocusItem(), pf::kNoId);

        // Space and Enter now press nothing: the window stays open and the axis keeps moving.
        Robot::Press(d, Key::Space);
        EXPECT_FALSE(d.IsEnding());
        Robot::PressEnter(d);
        EXPECT_FALSE(d.IsEnding()) << "Enter with the focus nowhere must not run To Config";
        clock.Advance(5 * D::kStatusTimerMs);
        EXPECT_NE(d.m_Params.moving, 0);

        // Tab goes on from Forward, to Return, which the technician then picks.
        Robot::Press(d, Key::Tab);
        EXPECT_EQ(d.GetFocusItem(), D::kButtonReturn);
        d.SendClick(D::kButtonStop);
    });
}

TEST_F(BasicOpKeyboard, EnterInAnEditRunsTheDefaultButtonAndOnAButtonThatButton) {
    Run([&](D& d) {
        d.SetFocusItem(D::kButtonClear);
        Robot::PressEnter(d);
        EXPECT_FALSE(d.IsEnding()) << "Enter on Clear clears, it does not leave";

        d.SetFocusItem(D::kEditV);
        Robot::PressEnter(d);
        EXPECT_TRUE(d.IsEnding()) << "the default button, To Config, ends the window";
    });
}

}  // namespace
}  // namespace pavo::test
