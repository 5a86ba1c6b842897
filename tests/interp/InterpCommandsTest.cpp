// The commands of the bottom row and of the position group: starting an interpolation, Stop,
// Reset and Clear, over the recording driver.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "interp/InterpFixture.h"

namespace pavo::test {
namespace {

// One row: the record stored before the window opens and the driver call it must lead to. In
// Record() the first number is the interpolation mode, the second the acceleration mode, and the
// third means asymmetry for lines but direction for arcs, which is why "arc const CW" and "arc
// const CCW" differ only in 50 against 51.
struct StartCase {
    const char* what;
    InterpParams record;
    std::string call;  // the one driver call expected, as the recorder prints it
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of the
// bytes of the struct.
void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.what;
}

// Record() values: SV 1111, V 22222, A 33333, D 44444, K 55555, L 66666, FP1 70001,
// FP2 -70002, FP3 70003, CP1 35001, CP2 -35002. Slot 1.
const StartCase kStartCases[] = {
    {"2D const", Record(0, 0, 0, 1, 2),
     "kv4mx_t_line2_move(1, 1, 2, 22222, 22222, 33333, 33333, 70001, -70002, 0, 0)\n"},
    {"2D const ignores asym", Record(0, 0, 1, 1, 2),
     "kv4mx_t_line2_move(1, 1, 2, 22222, 22222, 33333, 33333, 70001, -70002, 0, 0)\n"},
    {"2D T sym", Record(0, 1, 0, 4, 8),
     "kv4mx_t_line2_move(1, 4, 8, 1111, 22222, 33333, 33333, 70001, -70002, 0, 0)\n"},
    {"2D T asym", Record(0, 1, 1, 2, 1),
     "kv4mx_t_line2_move(1, 2, 1, 1111, 22222, 33333, 44444, 70001, -70002, 0, 0)\n"},
    {"2D S sym", Record(0, 2, 0, 1, 8),
     "kv4mx_s_line2_move(1, 1, 8, 1111, 22222, 55555, 55555, 70001, -70002, 0, 0)\n"},
    {"2D S asym", Record(0, 2, 1, 1, 2),
     "kv4mx_s_line2_move(1, 1, 2, 1111, 22222, 55555, 66666, 70001, -70002, 0, 0)\n"},
    {"3D const", Record(1, 0, 0, 1, 2, 4),
     "kv4mx_t_line3_move(1, 1, 2, 4, 22222, 22222, 33333, 33333, 70001, -70002, 70003, 0, 0)\n"},
    {"3D T sym", Record(1, 1, 0, 8, 4, 2),
     "kv4mx_t_line3_move(1, 8, 4, 2, 1111, 22222, 33333, 33333, 70001, -70002, 70003, 0, 0)\n"},
    {"3D T asym", Record(1, 1, 1, 1, 2, 4),
     "kv4mx_t_line3_move(1, 1, 2, 4, 1111, 22222, 33333, 44444, 70001, -70002, 70003, 0, 0)\n"},
    {"3D S sym", Record(1, 2, 0, 1, 2, 4),
     "kv4mx_s_line3_move(1, 1, 2, 4, 1111, 22222, 55555, 55555, 70001, -70002, 70003, 0, 0)\n"},
    {"3D S asym", Record(1, 2, 1, 2, 4, 8),
     "kv4mx_s_line3_move(1, 2, 4, 8, 1111, 22222, 55555, 66666, 70001, -70002, 70003, 0, 0)\n"},
    {"arc const CW", Record(2, 0, 0, 1, 2),
     "kv4mx_t_arc2_move(1, 1, 2, 22222, 22222, 33333, 50, 35001, -35002, 70001, -70002, 0, 0)\n"},
    {"arc const CCW", Record(2, 0, 1, 1, 2),
     "kv4mx_t_arc2_move(1, 1, 2, 22222, 22222, 33333, 51, 35001, -35002, 70001, -70002, 0, 0)\n"},
    {"arc T CW", Record(2, 1, 0, 4, 1),
     "kv4mx_t_arc2_move(1, 4, 1, 1111, 22222, 33333, 50, 35001, -35002, 70001, -70002, 0, 0)\n"},
    {"arc T CCW", Record(2, 1, 1, 2, 4),
     "kv4mx_t_arc2_move(1, 2, 4, 1111, 22222, 33333, 51, 35001, -35002, 70001, -70002, 0, 0)\n"},
};

class StartTable : public InterpFixture, public ::testing::WithParamInterface<StartCase> {};

// The rows fix how the record becomes arguments. Constant speed sends V as the start speed too
// (22222, 22222); a symmetric T-curve sends A twice (33333, 33333) and an asymmetric one A and D
// (33333, 44444). S-curves send K and L in those places.
TEST_P(StartTable, MakesTheCallOfItsRowAndMarksTheMoveRunning) {
    const StartCase& c = GetParam();
    Table() = c.record;
    Run([&](D& d) {
        ASSERT_TRUE(d.IsItemEnabled(D::IDC_INTERP_MOVE));
        // Stale text goes in first, so the blank panes checked below show that a successful start
        // wipes an earlier message.
        d.m_StatusBar.SetPaneText(1, "stale");
        d.SendClick(D::IDC_INTERP_MOVE);
        // The whole log is compared, so a second driver call would fail the row as surely as a
        // wrong argument.
        EXPECT_EQ(Calls(), c.call);
        EXPECT_EQ(d.m_Interp.moving, 1);
        EXPECT_FALSE(d.IsItemEnabled(D::IDC_INTERP_MOVE));
        EXPECT_EQ(Panes(), (std::vector<std::string>{" ", " ", " "}));
    });
}

INSTANTIATE_TEST_SUITE_P(Rows, StartTable, ::testing::ValuesIn(kStartCases), CaseName());

TEST_F(InterpFixture, StartReadsTheEditsAsTheyStandWithoutChecks) {
    Table() = Record(0, 1, 1, 1, 2);
    Run([&](D& d) {
        // The edits are the truth at the start, even for values no check let through.
        d.SetItemText(D::IDC_FP1, "-12");
        d.SetItemText(D::IDC_FP2, "345");
        // Drops whatever was logged so far, leaving only what the click itself causes.
        driver.ClearCalls();
        d.SendClick(D::IDC_INTERP_MOVE);
        EXPECT_EQ(Calls(),
                  "kv4mx_t_line2_move(1, 1, 2, 1111, 22222, 33333, 44444, -12, 345, 0, 0)\n");
        EXPECT_EQ(d.m_Interp.finishPoint1, -12);
        // The offset edit was not touched, so reading the edits back must give the record's -7
        // again.
        EXPECT_EQ(d.m_Interp.offsetPulses, -7);
    });
}

TEST_F(InterpFixture, SpeedsAndJerksAbove2147483647ReachTheDriverAsTheyStand) {
    // A module whose limits go beyond the signed 32-bit range.
    kv4mx_range range = RecordingDriver::DefaultRange();
    // The fields are signed but carry unsigned values bit for bit: 4000000000 is held as
    // -294967296 and 4294967295 as -1.
    range.max_speed = static_cast<int32_t>(4000000000u);
    range.max_jerk = static_cast<int32_t>(4294967295u);
    driver.SetRange(range);
    Table() = Record(0, 2, 1, 1, 2);
    Table().jerk = static_cast<int32_t>(3000000000u);
    Run([&](D& d) {
        // Held as -1294967296, the jerk must be shown as unsigned; a signed conversion would put a
        // minus sign into the edit.
        EXPECT_EQ(d.GetItemText(D::IDC_K), "3000000000");
        d.SetItemText(D::IDC_V, "3500000000");
        d.SetItemText(D::IDC_L, "4294967295");
        driver.ClearCalls();
        d.SendClick(D::IDC_INTERP_MOVE);
        EXPECT_EQ(Calls(),
                  "kv4mx_s_line2_move(1, 1, 2, 1111, 3500000000, 3000000000, 4294967295, "
                  "70001, -70002, 0, 0)\n");
    });
    // No beep means that both texts passed their checks: 3500000000 lies under the limit of
    // 4000000000, and 4294967295 equals its limit, which is still allowed.
    EXPECT_EQ(Beeps(), 0);
}

TEST_F(InterpFixture, RefusedStartIsReportedAndLeavesTheButtonEnabled) {
    Table() = Record(1, 1, 0, 1, 2, 4);
    driver.SetResult("kv4mx_t_line3_move", -144);
    Run([&](D& d) {
        d.SendClick(D::IDC_INTERP_MOVE);
        EXPECT_EQ(d.m_LastResult, -144);
        EXPECT_EQ(Panes(), (std::vector<std::string>{"Error Code: -144", "kv4mx_t_line3_move()",
                                                     "ERROR_T_LINE3_START"}));
        // The flag follows the driver's answer, not the click: after a refusal it stays 0, and the
        // button stays usable for another try.
        EXPECT_EQ(d.m_Interp.moving, 0);
        EXPECT_TRUE(d.IsItemEnabled(D::IDC_INTERP_MOVE));
    });
}

TEST_F(InterpFixture, CircularSCurveRecordStartsNothingAndKeepsTheFlag) {
    for (int moving : {0, 1}) {
        InterpParams record = Record(2, 2, 0, 1, 2);
        record.moving = moving;
        Table() = record;
        // The opening finds the main axis done, so a loaded flag of 1 stays until a tick.
        Run([&](D& d) {
            // Set by hand so that both rounds begin from a known flag, whatever the opening made
            // of the loaded one.
            d.m_Interp.moving = moving;
            // Called directly because the Move button is disabled while the flag is 1, so a click
            // could not stand for both rounds.
            d.StartInterpolation();
            EXPECT_EQ(Calls(), "") << "moving " << moving;
            EXPECT_EQ(d.m_Interp.moving, moving);
        });
    }
}

TEST_F(InterpFixture, StopNamesTheMainAxisOnlyEvenWhenThereIsNone) {
    Table() = Record(0, 1, 0, 4, 2);
    Run([&](D& d) {
        d.SendClick(D::IDC_STOP);
        // Main axis 4 and second axis 2 are chosen, yet the mask sent is 4 and not 6.
        EXPECT_EQ(Calls(), "kv4mx_stop_move(1, 4, 38)\n");
    });

    // A default record has main axis 0. The stop is still sent with that 0, and it is the driver's
    // refusal that reaches the panes.
    Table() = InterpParams{};
    driver.SetResult("kv4mx_stop_move", -239);
    Run([&](D& d) {
        d.SendClick(D::IDC_STOP);
        EXPECT_EQ(Calls(), "kv4mx_stop_move(1, 0, 38)\n");
        EXPECT_EQ(Panes(), (std::vector<std::string>{"Error Code: -239", "kv4mx_stop_move()",
                                                     "ERROR_INVALID_AXIS"}));
    });
}

TEST_F(InterpFixture, StopLeavesTheMovingFlagToTheTimer) {
    Table() = Record(0, 1, 0, 1, 2);
    Run([&](D& d) {
        d.SendClick(D::IDC_INTERP_MOVE);
        d.SendClick(D::IDC_STOP);
        // Stop only sends its command. No tick runs in this test, so nothing has yet learned that
        // the axis ended, and Move must stay disabled.
        EXPECT_EQ(d.m_Interp.moving, 1);
        EXPECT_FALSE(d.IsItemEnabled(D::IDC_INTERP_MOVE));
    });
}

TEST_F(InterpFixture, ClearZeroesTheCountersOfTheChosenAxesOnly) {
    Table() = Record(0, 1, 0, 2, 8);
    // The first command counter call, for axis 2, fails and the second, for axis 8, succeeds, so
    // the log below shows whether one failure cuts the sequence short.
    driver.QueueResults("kv4mx_set_cmdcounter", {-121, 0});
    Run([&](D& d) {
        d.SendClick(D::IDC_CLEAR);
        EXPECT_EQ(Calls(),
                  "kv4mx_set_cmdcounter(1, 2, 0)\n"
                  "kv4mx_set_enccounter(1, 2, 0)\n"
                  "kv4mx_set_cmdcounter(1, 8, 0)\n"
                  "kv4mx_set_enccounter(1, 8, 0)\n");
        // The failure of the first call stays on show; the sequence carried on.
        EXPECT_EQ(Panes()[1], "kv4mx_set_cmdcounter()");
    });

    Table() = Record(1, 1, 0, 1, 4, 8);
    Run([&](D& d) {
        d.SendClick(D::IDC_CLEAR);
        // Three chosen axes give three calls of each kind; the last one names slot 1, axis 8 and
        // the value 0.
        EXPECT_EQ(driver.CallsTo("kv4mx_set_enccounter").size(), 3u);
        EXPECT_EQ(driver.CallsTo("kv4mx_set_cmdcounter").back().args,
                  (std::vector<int64_t>{1, 8, 0}));
    });
}

TEST_F(InterpFixture, ResetRestoresTheAxisDefaultsAndRereadsTheServos) {
    Table() = Record(0, 1, 0, 1, 2);
    AxisSettings& x = main->Table().Record(1).axes[0];
    // A value other than the default, so that the 0 expected after the reset can only come from
    // restoring the defaults.
    x.pulseMode = 4;
    x.applied = 1;
    Run([&](D& d) {
        // Kept to show that the reset restores axis settings but leaves the interpolation
        // parameters as they were.
        const InterpParams before = d.m_Interp;
        // Set after the opening has done its own reads, so the "on" answer is there for the reads
        // that follow the reset.
        driver.SetOutputs("kv4mx_get_out1_status", {1});
        d.SendClick(D::IDC_RESET);
        EXPECT_EQ(driver.Calls().front().name, "kv4mx_reset");
        EXPECT_EQ(driver.Calls().front().args, (std::vector<int64_t>{1}));
        EXPECT_EQ(main->Table().Record(1).axes[0].pulseMode, 0);
        // Four reads for the table's reset and four for the window.
        EXPECT_EQ(driver.CallsTo("kv4mx_get_out1_status").size(), 8u);
        EXPECT_TRUE(d.IsItemVisible(D::IDC_SERVO1_ON));
        EXPECT_TRUE(d.IsItemVisible(D::IDC_SERVO2_ON));
        // The record is Linear 2D with no third axis, so the third indicator shows "none" although
        // the servos answer "on".
        EXPECT_TRUE(d.IsItemVisible(D::IDC_SERVO3_NONE));
        EXPECT_TRUE(CardTable::EqualInterpParams(d.m_Interp, before));
    });
}

TEST_F(InterpFixture, RefusedResetChangesNothing) {
    Table() = Record(0, 1, 0, 1, 2);
    main->Table().Record(1).axes[0].pulseMode = 4;
    driver.SetResult("kv4mx_reset", -104);
    Run([&](D& d) {
        d.SendClick(D::IDC_RESET);
        // The reset is the only call: after a refusal neither the table nor the window goes on to
        // read the servos.
        EXPECT_EQ(Calls(), "kv4mx_reset(1)\n");
        EXPECT_EQ(main->Table().Record(1).axes[0].pulseMode, 4);
        EXPECT_EQ(Panes(), (std::vector<std::string>{"Error Code: -104", "kv4mx_reset()",
                                                     "ERROR_CARD_RESET"}));
    });
}

}  // namespace
}  // namespace pavo::test
