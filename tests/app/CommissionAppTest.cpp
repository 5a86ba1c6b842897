// The Commissioning window in the program over the simulated modules: F11 opens it from every
// window, it follows the axis chosen there, and F12 in a mode window ends its sequence.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "AppRun.h"
#include "app/ActiveTarget.h"
#include "app/AppCommission.h"
#include "app/StopAllKey.h"
#include "platform/testing/Robot.h"
#include "support/SimHarness.h"

namespace pavo {
namespace {

namespace fs = std::filesystem;
using W = CommissionWindow;

constexpr int kConfigTree = 1016;

// Runs the application over the simulated modules instead of the recording driver, so moves and
// speeds develop as the clock advances. The constructor's body runs after all the members exist,
// so Attach finds the clock, the disk and the application already built.
class CommissionAppTest : public ::testing::Test {
protected:
    CommissionAppTest() { sim.Attach(); }
    ManualClock clock;
    PromptsRecorder prompts;
    ScratchDisk disk;
    SimHarness sim;
    AppModeWindows windows;
    PavoApp app{sim.Driver(), &windows};
    ActiveTarget target;
};

TEST_F(CommissionAppTest, F11OpensItFromEveryWindowOnTheAxisChosenThere) {
    AppCommission commission(sim.Driver(), target, "", false);
    W& window = commission.Window();
    int opened = 0;
    RunApp(app, [&](MainDialog& main) {
        pf::Robot::PressFunctionKey(main, AppCommission::kOpenKey);
        EXPECT_TRUE(window.IsWindowOpen()) << "from the start window too";
        window.Close();
        // The three start window buttons that open a mode window. Each pass queues its body,
        // clicks, and closes the commissioning window again, so the next pass has to open it anew
        // with the key.
        for (int button : {1000, 1001, 1002}) {
            NextWindow(
                [&](pf::Dialog& d) {
                    SCOPED_TRACE(d.GetWindowText());
                    pf::Robot::PressFunctionKey(d, AppCommission::kOpenKey);
                    ASSERT_TRUE(window.IsWindowOpen());
                    EXPECT_EQ(window.Owner(), &d);
                    // The mode window is in a modal run at this point, yet the commissioning
                    // window it owns must still take input.
                    EXPECT_FALSE(window.IsBlocked());
                    ++opened;
                    if (button == 1000) {
                        // The Axis Configuration window's choice becomes the window's axis.
                        d.TreeSelectItem(kConfigTree, FindItem(d, kConfigTree, 1, "Z"));
                        // Axes are bits here as well: Z is 4, while the box shows it as text with
                        // its slot.
                        EXPECT_EQ(window.Axis(), 4);
                        EXPECT_EQ(
                            window.ComboGetLBText(W::IDC_AXIS, window.ComboGetCurSel(W::IDC_AXIS)),
                            "Slot 1: Z");
                    }
                    window.Close();
                },
                pf::IDCANCEL);
            main.SendClick(button);
        }
    });
    // A body that never ran, or that left early at its ASSERT, would not be counted, so this
    // proves that all three windows were tried.
    EXPECT_EQ(opened, 3);
}

TEST_F(CommissionAppTest, F12InAModeWindowEndsTheRunningSequenceAndStopsItsAxis) {
    // The machine file is put on the scratch disk before the commissioning object is built, so it
    // is there whenever it is read. It describes one axis, X of slot 1, with its travel in pulses.
    const fs::path folder = disk.Root() / "System_Disk/TARSIL/System";
    fs::create_directories(folder);
    std::ofstream(folder / "KV4MX_Machine.json")
        << R"({"axes": [{"slot": 1, "axis": "X", "unit": "pulses", "travel": [-1000000, 1000000]}]})";
    std::ostringstream err;
    StopAllKey stopAll(err);
    // Gives the sequence a time in microseconds taken from virtual time, so a step of 10 ms on the
    // clock moves it by 10000 and the test does not depend on real time.
    AppCommission commission(sim.Driver(), target, "", true, &stopAll,
                             [] { return int64_t(pf::VirtualTime::NowMs()) * 1000; });
    W& window = commission.Window();
    RunApp(app, [&](MainDialog& main) {
        NextWindow(
            [&](pf::Dialog& d) {
                ASSERT_TRUE(window.IsWindowOpen()) << "--commission: with the first mode window";
                ASSERT_EQ(0, sim.Driver().kv4mx_servo_on(1, 1, 1, 1));
                pf::Robot::Click(window, W::IDC_RUN);
                ASSERT_TRUE(window.SequenceRunning()) << window.StatusText();
                int32_t speed = 0;
                // Advances in steps of 10 ms, for 3000 ms at most, and leaves as soon as the axis
                // has a speed. The key is then pressed during a move, which gives the stop
                // something to stop.
                for (int t = 0; t < 3000 && speed == 0; t += 10) {
                    clock.Advance(10);
                    sim.Driver().kv4mx_get_speed(1, 1, &speed);
                }
                ASSERT_NE(speed, 0) << window.StatusText();
                // The key goes to the mode window and not to the commissioning window, whose
                // sequence it must end all the same.
                pf::Robot::PressFunctionKey(d, 12);
                // The sequence may need some time to wind down after the key, so it gets up to
                // 3000 ms before the check that it has ended.
                for (int t = 0; t < 3000 && window.SequenceRunning(); t += 10) {
                    clock.Advance(10);
                }
                EXPECT_FALSE(window.SequenceRunning());
                ASSERT_FALSE(window.SequenceResults().empty());
                // The step that was cut short is the last result, and its verdict must say so
                // instead of counting as passed or failed.
                EXPECT_EQ(window.SequenceResults().back().verdict, Verdict::Stopped);
                sim.Driver().kv4mx_get_speed(1, 1, &speed);
                EXPECT_EQ(speed, 0);
            },
            pf::IDCANCEL);
        main.SendClick(1001);
    });
    // The stop-all key was given this stream for its messages; an empty one shows that it had
    // nothing to report.
    EXPECT_EQ(err.str(), "");
}

}  // namespace
}  // namespace pavo
