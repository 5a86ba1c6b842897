// F12 and the tool windows' "Stop all (F12)": every axis of every module stops, from any window.
#include "app/StopAllKey.h"

#include <gtest/gtest.h>

#include <sstream>

#include "AppRun.h"
#include "app/ActiveTarget.h"
#include "app/AppScope.h"
#include "app/MachineAccess.h"
#include "core/ModeDialog.h"
#include "core/StopAll.h"
#include "machine/MachinePanel.h"
#include "platform/testing/Robot.h"
#include "support/SimHarness.h"

namespace pavo {
namespace {

// Sets axes moving, presses F12 or a stop button in one window after another, and checks that the
// stop reached each module. The first fixture uses simulated modules, where a stop shows as axes
// coming to rest once the clock moves. The second uses a recording driver whose stop call is made
// to fail, and checks the calls and where each failure is reported. In both, StopAllKey writes to
// the stream the fixture gives it, so the tests can read the messages.
constexpr int kBasicOpButton = 1001;
constexpr int kReturn = 2;

// The simulated modules (slots 1 and 3) in virtual time, with the program's start window.
class StopAllKeyTest : public ::testing::Test {
protected:
    void SetUp() override { sim.Attach(); }

    // Every axis of both modules running until stopped.
    void RunEveryAxis() {
        for (uint8_t slot : {1, 3}) {
            // Axes are named by one bit each: 1, 2, 4 and 8 are the four axes of a module.
            for (uint16_t axis : {1, 2, 4, 8}) {
                ASSERT_EQ(sim.Driver().kv4mx_velocity_move(slot, axis, 100, 20000, 200000, 1), 0);
            }
        }
        clock.Advance(200);
        // Two modules with four axes each. Without this check, a later count of zero could come
        // from axes that never started.
        ASSERT_EQ(Running(), 8);
    }
    int Running() {
        int running = 0;
        for (uint8_t slot : {1, 3}) {
            for (uint16_t axis : {1, 2, 4, 8}) {
                // Preset to done, so an axis counts as running only when the call writes another
                // value here.
                uint8_t done = 1;
                uint16_t status = 0;
                sim.Driver().kv4mx_motion_done(slot, axis, &done, &status);
                running += done == 1 ? 0 : 1;
            }
        }
        return running;
    }
    // Presses F12 (or `act`) and lets the stops run their course.
    void ExpectEverythingStopsAfter(const std::function<void()>& act, const char* where) {
        // The previous stop left the axes at rest, so they are started afresh for each window;
        // otherwise only the first check would prove anything.
        RunEveryAxis();
        act();
        // An axis need not be at rest the moment the stop is given, so half a second of virtual
        // time passes before the count.
        clock.Advance(500);
        EXPECT_EQ(Running(), 0) << where;
    }

    ManualClock clock;
    SimHarness sim;
    PromptsRecorder prompts;
    ScratchDisk disk;
    AppModeWindows windows;
    PavoApp app{sim.Driver(), &windows};
    std::ostringstream err;
    // Declared after the stream it refers to: members are built in this order and destroyed in
    // reverse, so the stream outlives the key.
    StopAllKey key{err};
};

TEST_F(StopAllKeyTest, EveryWindowStopsEveryAxisOfEveryModule) {
    ActiveTarget target;
    AppScope scope(sim.Driver(), target, false);
    MachineAccess machine(sim.Driver(), target);
    RunApp(app, [&](MainDialog& main) {
        ExpectEverythingStopsAfter([&] { pf::Robot::PressFunctionKey(main, StopAll::kKey); },
                                   "start window");
        NextWindow(
            [&](pf::Dialog& basic) {
                ExpectEverythingStopsAfter(
                    [&] { pf::Robot::PressFunctionKey(basic, StopAll::kKey); }, "Basic Operation");
                // The scope opens from a mode window, so its checks run inside the Basic Operation
                // steps while that window is still open.
                pf::Robot::PressFunctionKey(basic, AppScope::kOpenKey);
                ASSERT_TRUE(scope.Window().IsWindowOpen());
                ExpectEverythingStopsAfter(
                    [&] { pf::Robot::PressFunctionKey(scope.Window(), StopAll::kKey); },
                    "scope, key");
                ExpectEverythingStopsAfter(
                    [&] { pf::Robot::Click(scope.Window(), ScopeWindow::IDC_STOP_ALL); },
                    "scope, button");
                // This click brings up the channel list, a window of its own, which the next check
                // sends F12 to.
                pf::Robot::Click(scope.Window(), ScopeWindow::IDC_CHANNELS);
                ExpectEverythingStopsAfter(
                    [&] {
                        pf::Robot::PressFunctionKey(scope.Window().ChannelList(), StopAll::kKey);
                    },
                    "scope's channel list, key");
                ASSERT_TRUE(machine.Panel()->Open());
                ExpectEverythingStopsAfter(
                    [&] { pf::Robot::PressFunctionKey(*machine.Panel(), StopAll::kKey); },
                    "Machine panel, key");
                ExpectEverythingStopsAfter(
                    [&] { pf::Robot::Click(*machine.Panel(), MachinePanel::IDC_STOP_ALL); },
                    "Machine panel, button");
            },
            kReturn);
        main.SendClick(kBasicOpButton);
    });
    // Every stop succeeded, so nothing may have been reported.
    EXPECT_TRUE(err.str().empty()) << err.str();
}

// A module whose stop fails is reported where the user looks, and the others are stopped.
class StopAllFailureTest : public AppTest {
protected:
    std::ostringstream err;
    StopAllKey key{err};
};

TEST_F(StopAllFailureTest, AFailingModuleIsReportedAndTheOthersAreStillStopped) {
    constexpr int16_t kFailure = -201;
    // Both modules get this answer, as the two messages checked below show.
    driver.SetResult("kv4mx_stop_move", kFailure);
    RunApp([&](MainDialog& main) {
        const size_t modules = main.Table().Slots().size();
        ASSERT_EQ(modules, 2u);
        // The start window has no status bar: standard error names the call, slot and code.
        pf::Robot::PressFunctionKey(main, StopAll::kKey);
        const auto stops = driver.CallsTo("kv4mx_stop_move");
        // Two calls for two modules: a loop that gave up at the first failure would leave only
        // one.
        ASSERT_EQ(stops.size(), modules) << "each module asked, whatever the first answered";
        for (const auto& call : stops) {
            EXPECT_EQ(call.args.at(1), StopAll::kAllAxes);
            EXPECT_EQ(call.args.at(2), StopAll::kStopCode);
        }
        EXPECT_NE(err.str().find("slot 1: kv4mx_stop_move() answered -201"), std::string::npos)
            << err.str();
        EXPECT_NE(err.str().find("slot 3: kv4mx_stop_move() answered -201"), std::string::npos)
            << err.str();
        // Empties the stream of the start window's messages; otherwise the check below that slot 1
        // is absent would find the old one.
        err.str("");
        NextWindow(
            [&](pf::Dialog& d) {
                // The status bar belongs to ModeDialog. Casting to a reference throws if another
                // kind of window opened.
                auto& basic = dynamic_cast<ModeDialog&>(d);
                pf::Robot::PressFunctionKey(d, StopAll::kKey);
                EXPECT_EQ(basic.m_StatusBar.GetPaneText(0), "Error Code: -201");
                EXPECT_EQ(basic.m_StatusBar.GetPaneText(1), "kv4mx_stop_move()");
                // The second module's failure has no room in the bar: it goes to standard error.
                EXPECT_NE(err.str().find("slot 3"), std::string::npos) << err.str();
                // Slot 1's failure is already in the status bar, so it must not appear here as
                // well.
                EXPECT_EQ(err.str().find("slot 1"), std::string::npos) << err.str();
            },
            kReturn);
        main.SendClick(kBasicOpButton);
    });
}

}  // namespace
}  // namespace pavo
