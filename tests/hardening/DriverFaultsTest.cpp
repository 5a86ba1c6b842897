// The program over a driver that fails: every call, or calls at random. Every window opens,
// takes every click, keystroke and pick, reports the failures in its status bar, and never
// raises a message box from a timer or after opening.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/AppModeWindows.h"
#include "basic/BasicOpDialog.h"
#include "config/ConfigDialog.h"
#include "core/MainDialog.h"
#include "core/ModeDialog.h"
#include "core/PavoApp.h"
#include "hardening/StartWindowRun.h"
#include "hardening/WindowExerciser.h"
#include "interp/InterpDialog.h"
#include "platform/testing/Robot.h"
#include "platform/testing/VirtualTime.h"
#include "support/FaultyDriver.h"
#include "support/ManualClock.h"
#include "support/PromptsRecorder.h"
#include "support/ScratchDisk.h"
#include "support/SimHarness.h"

namespace pavo {
namespace {

constexpr int16_t kFault = -361;
constexpr const char* kFaultName = "ERROR_IOCTL_FAILED";
constexpr const char* kFaultPane0 = "Error Code: -361";
constexpr const char* kTreeMessage = "Incorrect m_ActiveSlotNo or m_ActiveAxis";

// Start-window buttons.
constexpr int kOpenConfig = 1000;
constexpr int kOpenBasicOp = 1001;
constexpr int kOpenInterp = 1002;

// The buttons that close a mode window; the exerciser leaves them to the test.
const std::set<int> kClosers = {pf::IDOK, pf::IDCANCEL, ConfigDialog::kToInterp};

struct Panes {
    std::string p0, p1, p2;
};

Panes PanesOf(pf::Dialog& d) {
    const pf::StatusBar& bar = dynamic_cast<ModeDialog&>(d).m_StatusBar;
    return {bar.GetPaneText(0), bar.GetPaneText(1), bar.GetPaneText(2)};
}

// The panes are written only by the result routines: all three cleared, or a code, an
// operation's name and the code's text (a finish reason for code 0).
void ExpectResultPanes(pf::Dialog& d, const std::string& after) {
    static const std::regex code("Error Code: (-?[0-9]+)");
    static const std::regex operation("kv4mx_[a-z0-9_]+\\(\\)");
    const Panes p = PanesOf(d);
    if (p.p0 == " ") {
        EXPECT_EQ(p.p1 + p.p2, "  ") << after;
        return;
    }
    std::smatch m;
    ASSERT_TRUE(std::regex_match(p.p0, m, code)) << after << ": pane 0 \"" << p.p0 << "\"";
    EXPECT_TRUE(std::regex_match(p.p1, operation)) << after << ": pane 1 \"" << p.p1 << "\"";
    const int value = std::stoi(m[1]);
    if (value == kFault) {
        EXPECT_EQ(p.p2, kFaultName) << after;
    } else if (value == 0) {
        EXPECT_EQ(p.p1, "kv4mx_motion_done()") << after;
        EXPECT_EQ(p.p2.rfind("DRIVE_FINISH_", 0), 0u) << after << ": pane 2 \"" << p.p2 << "\"";
    }
}

class DriverFaultsTest : public ::testing::Test {
protected:
    void SetUp() override { sim.Attach(); }

    void RunApp(const std::function<void(MainDialog&)>& body) {
        EXPECT_TRUE(RunStartWindow(app, body)) << "the start window did not open";
    }

    // After each of three ticks with every call failing the panes show the fault with
    // `operation`, the read that comes last in a tick; a move that ran stays running.
    void ExpectTicksReport(pf::Dialog& d, uint32_t tickMs, const char* operation, int startButton) {
        for (int tick = 0; tick < 3; ++tick) {
            clock.Advance(tickMs);
            ExpectFaultShown(d, operation);
        }
        EXPECT_FALSE(d.IsItemEnabled(startButton)) << "the end of the move cannot be seen";
    }

    static void ExpectFaultShown(pf::Dialog& d, const char* operation) {
        const Panes p = PanesOf(d);
        EXPECT_EQ(p.p0, kFaultPane0);
        EXPECT_EQ(p.p1, operation);
        EXPECT_EQ(p.p2, kFaultName);
    }

    // The next mode window to open runs `body`; it is then left with `leaveWith` unless
    // `body` closed it.
    void NextWindow(const std::function<void(pf::Dialog&)>& body, int leaveWith = pf::IDCANCEL) {
        pf::RunInNextModal([body, leaveWith](pf::Dialog& d) {
            body(d);
            if (d.IsWindowOpen() && !d.IsEnding())
                d.SendClick(leaveWith);
        });
    }

    // Every control of the window once, with the window's timer ticking between actions:
    // no message box may appear, and the panes hold what the result routines write.
    // Gives the number of actions made.
    int Exercise(pf::Dialog& d, uint32_t tickMs) {
        const std::size_t before = prompts.Messages().size();
        WindowExerciser exerciser(d, kClosers);
        exerciser.Run([&](const std::string& action) {
            clock.Advance(tickMs);
            EXPECT_EQ(prompts.Messages().size(), before)
                << "message box after " << action << ": \"" << prompts.Texts().back() << "\"";
            ExpectResultPanes(d, action);
        });
        EXPECT_TRUE(d.IsWindowOpen());
        return exerciser.Actions();
    }

    // Advances in ticks of `tickMs` until `done` holds, for at most `limitMs`.
    bool TickUntil(uint32_t tickMs, uint32_t limitMs, const std::function<bool()>& done) {
        for (uint32_t t = 0; t < limitMs; t += tickMs) {
            if (done())
                return true;
            clock.Advance(tickMs);
        }
        return done();
    }

    ManualClock clock;
    SimHarness sim;  // modules in slots 1 and 3
    FaultyDriver driver{sim.Driver()};
    PromptsRecorder prompts;
    AppModeWindows windows;
    PavoApp app{driver, &windows};
    ScratchDisk disk;
};

TEST_F(DriverFaultsTest, DriverFailingFromTheStartEndsWithTheStartUpMessageOnly) {
    struct Case {
        int16_t code;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {-316, {"No kv4mx is available on your system, please check the system"}},
        {kFault, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        prompts.Clear();
        driver.FailAll(c.code);
        EXPECT_FALSE(RunStartWindow(app, [](MainDialog&) {}));
        EXPECT_EQ(prompts.Texts(), c.messages);
    }
}

TEST_F(DriverFaultsTest, AxisConfigurationWithEveryCallFailing) {
    RunApp([&](MainDialog& main) {
        NextWindow([&](pf::Dialog& d) {
            driver.FailAll(kFault);
            pf::Robot::Click(d, ConfigDialog::kServo);
            ExpectFaultShown(d, "kv4mx_servo_on()");
            EXPECT_EQ(d.GetItemText(ConfigDialog::kServo), "Servo OFF");

            EXPECT_GT(Exercise(d, 100), 20);
            driver.Heal();
        });
        main.SendClick(kOpenConfig);
    });
    EXPECT_TRUE(prompts.Texts().empty());
}

TEST_F(DriverFaultsTest, BasicOperationWithEveryCallFailing) {
    RunApp([&](MainDialog& main) {
        NextWindow([&](pf::Dialog& d) {
            // A move runs when the driver starts failing.
            pf::Robot::Click(d, BasicOpDialog::kButtonForward);
            ASSERT_FALSE(d.IsItemEnabled(BasicOpDialog::kButtonForward));
            driver.FailAll(kFault);
            ExpectTicksReport(d, BasicOpDialog::kStatusTimerMs, "kv4mx_get_error_status()",
                              BasicOpDialog::kButtonForward);

            EXPECT_GT(Exercise(d, BasicOpDialog::kStatusTimerMs), 20);
            clock.Advance(BasicOpDialog::kStatusTimerMs);
            EXPECT_EQ(PanesOf(d).p1, "kv4mx_get_error_status()");

            // Once the driver answers again the window finds the axis at rest.
            driver.Heal();
            EXPECT_TRUE(TickUntil(BasicOpDialog::kStatusTimerMs, 120000,
                                  [&] { return d.IsItemEnabled(BasicOpDialog::kButtonForward); }));
        });
        main.SendClick(kOpenBasicOp);
    });
    EXPECT_TRUE(prompts.Texts().empty());
}

TEST_F(DriverFaultsTest, InterpolationShowsTheLastFailingRead) {
    RunApp([&](MainDialog& main) {
        NextWindow([&](pf::Dialog& d) {
            auto chooseXY = [&] {
                pf::Robot::PickComboItem(d, InterpDialog::IDC_MAIN_AXIS, 1);    // X
                pf::Robot::PickComboItem(d, InterpDialog::IDC_SECOND_AXIS, 1);  // Y
            };
            chooseXY();
            pf::Robot::Click(d, InterpDialog::IDC_INTERP_MOVE);
            ASSERT_FALSE(d.IsItemEnabled(InterpDialog::IDC_INTERP_MOVE));

            // Failing while it runs: the done question is the last read of every tick.
            driver.FailAll(kFault);
            ExpectTicksReport(d, InterpDialog::kStatusTimerMs, "kv4mx_motion_done()",
                              InterpDialog::IDC_INTERP_MOVE);

            EXPECT_GT(Exercise(d, InterpDialog::kStatusTimerMs / 2), 20);

            // The driver answers again: the end is seen and a move can be started.
            driver.Heal();
            chooseXY();
            EXPECT_TRUE(TickUntil(InterpDialog::kStatusTimerMs, 120000,
                                  [&] { return d.IsItemEnabled(InterpDialog::IDC_INTERP_MOVE); }));

            // Nothing moves: the last read of a tick is the speed of the second axis, and a
            // start the driver refuses leaves the button usable.
            pf::Robot::Click(d, InterpDialog::IDC_LINEAR2D);
            pf::Robot::Click(d, InterpDialog::IDC_TCURVE);
            driver.FailAll(kFault);
            clock.Advance(InterpDialog::kStatusTimerMs);
            EXPECT_EQ(PanesOf(d).p1, "kv4mx_get_speed()");
            pf::Robot::Click(d, InterpDialog::IDC_INTERP_MOVE);
            EXPECT_EQ(PanesOf(d).p1, "kv4mx_t_line2_move()");
            EXPECT_TRUE(d.IsItemEnabled(InterpDialog::IDC_INTERP_MOVE));
            driver.Heal();
        });
        main.SendClick(kOpenInterp);
    });
    EXPECT_TRUE(prompts.Texts().empty());
}

// The driver fails from the moment a window opens, so its tree stays empty. With nothing
// remembered the window has no selection and must not call the driver for it; with a
// selection remembered from an earlier visit the tree's message is the one box allowed.
TEST_F(DriverFaultsTest, WindowsOpenedWhileEveryCallFails) {
    struct Case {
        const char* what;
        int startButton;
        int tree;
        uint32_t tickMs;
    };
    const Case cases[] = {
        {"Axis Configuration", kOpenConfig, ConfigDialog::kTree, 100},
        {"Basic Operation", kOpenBasicOp, BasicOpDialog::kTree, BasicOpDialog::kStatusTimerMs},
        {"Interpolation Move", kOpenInterp, InterpDialog::IDC_TREE,
         InterpDialog::kStatusTimerMs / 2},
    };
    for (const Case& c : cases) {
        for (bool remembered : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (remembered ? ", selection remembered" : ""));
            prompts.Clear();
            RunApp([&](MainDialog& main) {
                if (remembered) {  // a healthy visit first, leaving slot 3 selected
                    NextWindow([&](pf::Dialog& d) {
                        for (pf::TreeItem m = d.TreeGetRootItem(c.tree); m;
                             m = d.TreeGetNextSiblingItem(c.tree, m)) {
                            if (d.TreeGetItemText(c.tree, m) == "KV4MX SlotNo:3")
                                pf::Robot::PickTreeItem(d, c.tree, m);
                        }
                    });
                    main.SendClick(c.startButton);
                    ASSERT_EQ(main.CurrentSlot(), 3u);
                }
                driver.FailAll(kFault);
                uint64_t callsAfterOpening = 0;
                NextWindow([&](pf::Dialog& d) {
                    callsAfterOpening = driver.CallCount();
                    EXPECT_EQ(d.TreeGetRootItem(c.tree), 0u);
                    const std::vector<std::string> expected =
                        remembered ? std::vector<std::string>{kTreeMessage}
                                   : std::vector<std::string>{};
                    EXPECT_EQ(prompts.Texts(), expected);
                    Exercise(d, c.tickMs);
                    EXPECT_TRUE(d.IsItemEnabled(pf::IDCANCEL));  // it can always be left
                    if (!remembered) {
                        EXPECT_EQ(driver.CallCount(), callsAfterOpening)
                            << "driver called for the none selection";
                    }
                });
                main.SendClick(c.startButton);
                driver.Heal();
            });
        }
    }
}

// Faults at random, seeded, along a chain of every window and back.
TEST_F(DriverFaultsTest, RandomFaultsAlongAChainOfEveryWindow) {
    const uint32_t seeds[] = {1, 7, 2024};
    for (uint32_t seed : seeds) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        disk.Wipe();  // each run starts without a configuration file
        prompts.Clear();
        std::vector<std::string> opened;
        int actions = 0;
        RunApp([&](MainDialog& main) {
            driver.FailAtRandom(0.3, kFault, seed);
            // Each window: only the tree's message may come, and only while it opens.
            auto visit = [&](int leaveWith, uint32_t tickMs) {
                NextWindow(
                    [&, tickMs](pf::Dialog& d) {
                        opened.push_back(d.GetWindowText());
                        for (const std::string& text : prompts.Texts())
                            EXPECT_EQ(text, kTreeMessage);
                        prompts.Clear();
                        actions += Exercise(d, tickMs);
                    },
                    leaveWith);
            };
            visit(pf::IDOK, 100);  // "To Basic Operation"
            main.SendClick(kOpenConfig);
            visit(pf::IDOK, BasicOpDialog::kStatusTimerMs);  // "To Config"
            clock.Advance(MainDialog::kChainTimerMs);
            visit(ConfigDialog::kToInterp, 100);
            clock.Advance(MainDialog::kChainTimerMs);
            visit(pf::IDOK, InterpDialog::kStatusTimerMs / 2);  // "To Config"
            clock.Advance(MainDialog::kChainTimerMs);
            visit(pf::IDCANCEL, 100);  // "Return"
            clock.Advance(MainDialog::kChainTimerMs);
            clock.Advance(MainDialog::kChainTimerMs * 3);  // nothing more opens
            EXPECT_GT(driver.FailureCount(), 0u);
            EXPECT_GT(actions, 100);
            driver.Heal();
        });
        EXPECT_EQ(opened, (std::vector<std::string>{"Axis Configuration", "Basic Operation",
                                                    "Axis Configuration", "Interpolation Move",
                                                    "Axis Configuration"}));
    }
}

}  // namespace
}  // namespace pavo
