// The status timer of the Basic Operation window over the recording driver.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "basic/BasicOpFixture.h"

namespace pavo::test {
namespace {

using D = BasicOpDialog;

class BasicOpStatus : public BasicOpFixture {};

// Compared with the whole call dump, so the order of the calls and their arguments, slot 1 and
// axis 1, are part of what is checked.
constexpr const char* kIdleTick =
    "kv4mx_get_enccounter(1, 1)\n"
    "kv4mx_get_cmdcounter(1, 1)\n"
    "kv4mx_get_di_status(1, 1)\n"
    "kv4mx_get_error_status(1, 1)\n";
// The three motion queries come ahead of the same four calls an idle tick makes, so kIdleTick is
// the tail of this text.
constexpr const char* kMovingTick =
    "kv4mx_get_speed(1, 1)\n"
    "kv4mx_get_acc(1, 1)\n"
    "kv4mx_motion_done(1, 1)\n"
    "kv4mx_get_enccounter(1, 1)\n"
    "kv4mx_get_cmdcounter(1, 1)\n"
    "kv4mx_get_di_status(1, 1)\n"
    "kv4mx_get_error_status(1, 1)\n";

TEST_F(BasicOpStatus, IdleTickPollsCountersAndSignalsOnly) {
    driver.SetOutputs("kv4mx_get_enccounter", {-123});
    driver.SetOutputs("kv4mx_get_cmdcounter", {456});
    Run([&](D& d) {
        // Marker texts that no driver output here produces: a tick that wrote these two fields
        // would replace them.
        d.SetItemText(D::kCurrentSpeed, "11");
        d.SetItemText(D::kCurrentAcc, "22");
        Tick();
        EXPECT_EQ(Calls(), kIdleTick);
        EXPECT_EQ(d.GetItemText(D::kEncoderPos), "-123");
        EXPECT_EQ(d.GetItemText(D::kLogicPos), "456");
        // Nothing moves: speed and acceleration keep what they showed.
        EXPECT_EQ(d.GetItemText(D::kCurrentSpeed), "11");
        EXPECT_EQ(d.GetItemText(D::kCurrentAcc), "22");
    });
}

TEST_F(BasicOpStatus, MovingTickAlsoPollsSpeedAccelerationAndDoneState) {
    // The first output is the done flag, the second the reason. It is set before Run because the
    // window asks once while opening, and a 0 there makes it start out as moving.
    driver.SetOutputs("kv4mx_motion_done", {0, 0});
    driver.SetOutputs("kv4mx_get_speed", {7000});
    driver.SetOutputs("kv4mx_get_acc", {-800});
    Run([&](D& d) {
        Tick();
        EXPECT_EQ(Calls(), kMovingTick);
        EXPECT_EQ(d.GetItemText(D::kCurrentSpeed), "7000");
        EXPECT_EQ(d.GetItemText(D::kCurrentAcc), "-800");
        EXPECT_EQ(d.m_Params.moving, 1);
        // The dump accumulates, so without this the second comparison would see two ticks.
        driver.ClearCalls();
        Tick();
        EXPECT_EQ(Calls(), kMovingTick);  // and again on every tick
    });
}

TEST_F(BasicOpStatus, EndOfMoveShowsWhyAndBringsTheStartButtonsBack) {
    driver.SetOutputs("kv4mx_motion_done", {0, 0});
    Run([&](D& d) {
        // Guards the checks below: buttons that were enabled from the start would prove nothing
        // about being brought back.
        ASSERT_FALSE(d.IsItemEnabled(D::kButtonForward));
        // Done, with reason word 0x1004, which pane 2 must spell out as the stop command.
        driver.SetOutputs("kv4mx_motion_done", {1, 0x1004});
        Tick();
        EXPECT_EQ(Pane(0), "Error Code: 0");
        EXPECT_EQ(Pane(1), "kv4mx_motion_done()");
        EXPECT_EQ(Pane(2), "DRIVE_FINISH_WITH_STOP_COMMAND");
        EXPECT_EQ(d.m_Params.moving, 0);
        EXPECT_TRUE(d.IsItemEnabled(D::kButtonForward));
        EXPECT_TRUE(d.IsItemEnabled(D::kButtonReverse));
        EXPECT_TRUE(d.IsItemEnabled(D::kButtonHome));
        EXPECT_FALSE(d.IsItemEnabled(D::kButtonOnFlyP));
        EXPECT_FALSE(d.IsItemEnabled(D::kButtonOnFlyV));
        driver.ClearCalls();
        Tick();
        // With moving back at 0 the tick drops the speed, acceleration and done queries.
        EXPECT_EQ(Calls(), kIdleTick);
    });
}

TEST_F(BasicOpStatus, FailingDoneCheckKeepsTheAxisMoving) {
    driver.SetOutputs("kv4mx_motion_done", {0, 0});
    Run([&](D& d) {
        // The outputs say finished while the call itself fails: the window has to go by the result
        // and ignore the outputs, or it would take a running axis for idle.
        driver.SetOutputs("kv4mx_motion_done", {1, 0x0080});
        driver.SetResult("kv4mx_motion_done", -361);
        Tick();
        EXPECT_EQ(d.m_Params.moving, 1);
        EXPECT_EQ(Pane(1), "kv4mx_motion_done()");  // the last failure of the tick
        // The outputs are unchanged; now that the call succeeds, the same 1 and 0x0080 end the
        // move and give the reason.
        driver.SetResult("kv4mx_motion_done", 0);
        Tick();
        EXPECT_EQ(d.m_Params.moving, 0);
        EXPECT_EQ(Pane(2), "DRIVE_FINISH_OUTPUT_FIXED_PULSE");
    });
}

TEST_F(BasicOpStatus, DriverFailingEverythingShowsTheLastCallsErrorAndKeepsPolling) {
    driver.SetOutputs("kv4mx_motion_done", {0, 0});
    Run([&](D& d) {
        // Switched on after opening, because a done check that failed at opening would leave the
        // axis idle and the ticks would make four calls instead of seven.
        driver.FailEverything(-361);
        // Several ticks show that a failure neither stops the timer nor cuts the polling short.
        // Each failing call overwrites the bar, so the seventh, kv4mx_get_error_status, is the one
        // left showing.
        for (int i = 0; i < 3; ++i) {
            driver.ClearCalls();
            Tick();
            EXPECT_EQ(Calls(), kMovingTick);
            EXPECT_EQ(Pane(0), "Error Code: -361");
            EXPECT_EQ(Pane(1), "kv4mx_get_error_status()");
            EXPECT_EQ(Pane(2), "ERROR_IOCTL_FAILED");
        }
        // Still usable: a command still reaches the driver.
        driver.ClearCalls();
        d.SendClick(D::kButtonStop);
        EXPECT_EQ(Calls(), "kv4mx_stop_move(1, 1, 38)\n");
        EXPECT_EQ(Pane(1), "kv4mx_stop_move()");
    });
}

TEST_F(BasicOpStatus, SuccessfulTicksLeaveTheBarAsItWas) {
    // The failing reset puts its name in the bar, and the ticks that follow succeed. If a
    // successful poll cleared the bar, the user would lose the message at the next tick.
    driver.SetResult("kv4mx_reset", -361);
    Run([&](D& d) {
        d.SendClick(D::kButtonReset);
        Tick();
        Tick();
        EXPECT_EQ(Pane(1), "kv4mx_reset()");
    });
}

// Each lamp's lit and unlit icon controls and its lit icon.
struct LampControls {
    const char* name;
    int lit;
    int unlit;
    int icon;
};
constexpr LampControls kLampControls[] = {
    {"DRV", 1155, 1156, 153},   {"LMT+", 1151, 1152, 152}, {"LMT-", 1131, 1132, 152},
    {"EMG", 1167, 1168, 152},   {"ALM", 1163, 1164, 152},  {"ORG", 1139, 1140, 153},
    {"NORG", 1143, 1144, 151},  {"INP", 1159, 1160, 151},  {"SLMT+", 1147, 1148, 152},
    {"SLMT-", 1135, 1136, 152},
};

// The two status words one tick reads and the lamps they must light. The names have to match those
// in kLampControls, since the loop looks each lamp up by name.
struct LampCase {
    uint16_t input;
    uint16_t error;
    std::set<std::string> lit;
};

TEST_F(BasicOpStatus, LampsFollowTheirBits) {
    const std::set<std::string> all = {"DRV", "LMT+", "LMT-", "EMG",   "ALM",
                                       "ORG", "NORG", "INP",  "SLMT+", "SLMT-"};
    // Single bits first, then the bits that must light nothing: 0xFE80 is bit 7 and bits 9 to 15
    // of the input word, 0xFFFC everything but the two soft limit bits of the error word. INP is
    // bit 8, so 0x0180 lights it alone.
    const LampCase cases[] = {
        {0x0000, 0x0000, {}},       {0x0180, 0x0000, {"INP"}},  // 0x0080 is not shown
        {0x0001, 0x0000, {"DRV"}},  {0x0002, 0x0000, {"LMT+"}},  {0x0004, 0x0000, {"LMT-"}},
        {0x0008, 0x0000, {"EMG"}},  {0x0010, 0x0000, {"ALM"}},   {0x0020, 0x0000, {"ORG"}},
        {0x0040, 0x0000, {"NORG"}}, {0x0000, 0x0001, {"SLMT+"}}, {0x0000, 0x0002, {"SLMT-"}},
        {0x0000, 0xFFFC, {}},       {0xFE80, 0x0000, {}},        {0xFFFF, 0xFFFF, all},
    };
    // One window serves all the cases, so each also checks that lamps lit by the case before go
    // out again.
    Run([&](D& d) {
        for (const LampCase& c : cases) {
            SCOPED_TRACE(testing::Message() << std::hex << c.input << " " << c.error);
            driver.SetOutputs("kv4mx_get_di_status", {c.input});
            driver.SetOutputs("kv4mx_get_error_status", {c.error});
            Tick();
            for (const LampControls& lamp : kLampControls) {
                const bool lit = c.lit.count(lamp.name) != 0;
                // Both icons are checked because they share one place: both visible would cover
                // each other, both hidden would leave a gap.
                EXPECT_EQ(d.IsItemVisible(lamp.lit), lit) << lamp.name;
                EXPECT_EQ(d.IsItemVisible(lamp.unlit), !lit) << lamp.name;
            }
        }
    });
}

TEST_F(BasicOpStatus, LampPairsShareOnePlaceAndShowTheirIcons) {
    Run([&](D& d) {
        for (const LampControls& lamp : kLampControls)
            EXPECT_EQ(d.GetItemRect(lamp.lit), d.GetItemRect(lamp.unlit)) << lamp.name;
        EXPECT_EQ(d.GetItemRect(D::kServoOn), d.GetItemRect(D::kServoOff));
    });
    const pf::DialogTemplate& t = pf::FindDialogTemplate(158);
    // An id missing from the template gives 0, which equals none of the expected icons, so the
    // comparison fails for it too.
    auto iconOf = [&](int id) {
        for (const pf::ControlTemplate& c : t.controls) {
            if (c.id == id)
                return c.resource;
        }
        return 0;
    };
    for (const LampControls& lamp : kLampControls) {
        EXPECT_EQ(iconOf(lamp.lit), lamp.icon) << lamp.name;
        EXPECT_EQ(iconOf(lamp.unlit), 148) << lamp.name;
    }
    EXPECT_EQ(iconOf(D::kServoOff), 142);
    EXPECT_EQ(iconOf(D::kServoOn), 144);
}

}  // namespace
}  // namespace pavo::test
