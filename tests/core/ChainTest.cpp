/*
 * Drives the start window with fake mode windows and a manual clock to check how one mode window
 * leads to the next. A click opens a window; its result may request another, which opens on a
 * later timer tick with the slot and axis remembered by then. Scripted answers feed the results
 * in, and the visit log shows which windows opened and with what selection. The remaining tests
 * cover the button layout and the configuration file read at start.
 */
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/MainDialog.h"
#include "core/ModeWindows.h"
#include "platform/Disk.h"
#include "platform/testing/VirtualTime.h"
#include "support/ManualClock.h"
#include "support/NamedPipe.h"
#include "support/PromptsRecorder.h"
#include "support/RecordingDriver.h"
#include "support/ScratchDisk.h"

namespace pavo {
namespace {

namespace fs = std::filesystem;

// Marks an answer that leaves the selection alone. It cannot be 255 or 0, since those are values a
// window can really be given.
constexpr uint32_t kKeep = 0xFFFFFFFF;

// Stands in for the three mode windows: each visit is logged with the selection it was given,
// opens a small modal window, runs the scripted `inside` in that run and ends with the
// scripted result and selection.
class FakeWindows : public ModeWindows {
public:
    // By default a visit ends with 2, which requests no further window, and keeps the selection. A
    // test therefore scripts only the visits that matter to it.
    struct Answer {
        int result = 2;
        uint32_t slot = kKeep;
        uint32_t axis = kKeep;
        std::function<void()> inside;
    };

    std::vector<std::string> visits;  // "Config 3/8"
    // Used from the front, one per visit. Once the queue is empty, the default answer ends the
    // chain.
    std::deque<Answer> answers;

    int RunConfig(uint32_t& slot, uint32_t& axis) override { return Visit("Config", slot, &axis); }
    int RunBasicOp(uint32_t& slot, uint32_t& axis) override {
        return Visit("BasicOp", slot, &axis);
    }
    int RunInterp(uint32_t& slot) override { return Visit("Interp", slot, nullptr); }

private:
    // The axis is null for Interpolation, which handles the slot alone. The visit is logged before
    // anything changes, so the log holds what the caller passed in.
    int Visit(const std::string& name, uint32_t& slot, uint32_t* axis) {
        visits.push_back(name + " " + std::to_string(slot) +
                         (axis ? "/" + std::to_string(*axis) : ""));
        // The answer is copied before it is popped, because removing it from the queue would
        // destroy the function that runs later.
        Answer a = answers.empty() ? Answer{} : answers.front();
        if (!answers.empty())
            answers.pop_front();
        pf::Dialog window(pf::DialogTemplate{0, name, 80, 40, "MS Shell Dlg", 8, {}});
        // Capturing by reference is fine here because DoModal below runs this before the visit
        // returns. The scripted part runs while the window is open, so it can advance the clock in
        // the middle of a visit.
        pf::RunInNextModal([&](pf::Dialog& d) {
            if (a.inside)
                a.inside();
            d.EndDialog(a.result);
        });
        const int result = window.DoModal();
        // Written after the window has closed, so ticks during the visit still see the old
        // selection.
        if (a.slot != kKeep)
            slot = a.slot;
        if (axis && a.axis != kKeep)
            *axis = a.axis;
        return result;
    }
};

class ChainTest : public ::testing::Test {
protected:
    // Opens the start window, runs `body` inside its modal run, closes it.
    void RunStartWindow(const std::function<void(MainDialog&)>& body) {
        // The start window lives only as long as this call. Checks on it belong inside the body,
        // while the visit log and prompts can be read afterwards.
        MainDialog main(2, driver, &windows);
        pf::RunInNextModal([&](pf::Dialog&) {
            body(main);
            main.EndDialog(pf::IDCANCEL);
        });
        main.DoModal();
    }

    using Visits = std::vector<std::string>;

    RecordingDriver driver;
    PromptsRecorder prompts;
    ManualClock clock;
    FakeWindows windows;
    ScratchDisk disk;
};

TEST_F(ChainTest, ConfigurationToBasicOperationWithinOneTimerPeriod) {
    // The first answer requests Basic Operation and moves the selection from 255/0 to 3/8. The
    // second keeps it and ends the chain.
    windows.answers = {{1, 3, 8, {}}, {2, kKeep, kKeep, {}}};
    RunStartWindow([&](MainDialog& main) {
        main.SendClick(1000);
        // The request is pending straight after the click, but the window waits for the tick, so
        // one visit is logged so far.
        EXPECT_TRUE(main.GotoBasicOp());
        EXPECT_EQ(windows.visits, Visits{"Config 255/0"});
        clock.Advance(MainDialog::kChainTimerMs);
        EXPECT_EQ(windows.visits, (Visits{"Config 255/0", "BasicOp 3/8"}));
        EXPECT_FALSE(main.GotoBasicOp());
        clock.Advance(1000);  // left with Return: nothing opens by itself
        EXPECT_EQ(windows.visits.size(), 2u);
    });
}

TEST_F(ChainTest, InterpolationToConfigKeepsTheAxisRememberedBefore) {
    // Basic Operation leaves 1/4. Interpolation then changes the slot to 3 and cannot touch the
    // axis, so Configuration is opened with 3/4.
    windows.answers = {{2, 1, 4, {}}, {1, 3, kKeep, {}}, {2, kKeep, kKeep, {}}};
    RunStartWindow([&](MainDialog& main) {
        main.SendClick(1001);
        main.SendClick(1002);
        EXPECT_EQ(main.CurrentSlot(), 3u);
        EXPECT_EQ(main.CurrentAxis(), 4u);
        clock.Advance(MainDialog::kChainTimerMs);
        EXPECT_EQ(windows.visits, (Visits{"BasicOp 255/0", "Interp 1", "Config 3/4"}));
    });
}

TEST_F(ChainTest, ResultsThatChain) {
    struct Case {
        int button;
        int result;
        std::string next;  // empty: nothing opens
    };
    // Result 1 leads from Configuration to Basic Operation and from either other window back to
    // Configuration. Result 6 leads to Interpolation from Configuration only. Results 2 and 3 open
    // nothing.
    const Case cases[] = {
        {1000, 1, "BasicOp"}, {1000, 6, "Interp"}, {1000, 2, ""}, {1000, 3, ""},
        {1001, 1, "Config"},  {1001, 6, ""},       {1001, 2, ""}, {1002, 1, "Config"},
        {1002, 6, ""},        {1002, 2, ""},
    };
    for (const Case& c : cases) {
        windows.visits.clear();
        // One scripted answer is enough: a chained window falls back to the default answer and
        // ends there. The log above is cleared because all cases share the fixture.
        windows.answers = {{c.result, 2, 2, {}}};
        RunStartWindow([&](MainDialog& main) {
            main.SendClick(c.button);
            // Three periods instead of one, so that a request wrongly left pending would show as
            // an extra visit.
            clock.Advance(MainDialog::kChainTimerMs * 3);
        });
        const std::string what =
            std::to_string(c.button) + " ends with " + std::to_string(c.result);
        ASSERT_EQ(windows.visits.size(), c.next.empty() ? 1u : 2u) << what;
        if (!c.next.empty()) {
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test and ignores the selection after the name.
            EXPECT_EQ(windows.visits[1].rfind(c.next, 0), 0u) << what;
        }
    }
}

TEST_F(ChainTest, ChainRunsFromWindowToWindowUntilReturn) {
    windows.answers = {{1, 0, 1, {}}, {1, 0, 2, {}}, {1, 1, 8, {}}, {2, kKeep, kKeep, {}}};
    RunStartWindow([&](MainDialog& main) {
        main.SendClick(1000);
        // Three ticks are enough for the three chained windows. The other three check that nothing
        // opens once the last window has ended with 2.
        for (int tick = 0; tick < 6; ++tick)
            clock.Advance(MainDialog::kChainTimerMs);
    });
    EXPECT_EQ(windows.visits, (Visits{"Config 255/0", "BasicOp 0/1", "Config 0/2", "BasicOp 1/8"}));
}

TEST_F(ChainTest, TicksDuringAModeWindowOpenNothingOnTop) {
    // Configuration asks for Basic Operation; before the tick the user opens Interpolation,
    // inside which the timer keeps ticking.
    size_t visitsInside = 0;
    windows.answers = {{1, 2, 2, {}}, {2, kKeep, kKeep, [&] {
                                           clock.Advance(MainDialog::kChainTimerMs * 4);
                                           visitsInside = windows.visits.size();
                                       }}};
    RunStartWindow([&](MainDialog& main) {
        main.SendClick(1000);
        main.SendClick(1002);
        // The two visits are Configuration and the Interpolation window that is still open. A
        // third would mean that a tick had opened the pending Basic Operation on top of it.
        EXPECT_EQ(visitsInside, 2u);
        // The user's own choice superseded the request: nothing opens after Return either.
        clock.Advance(MainDialog::kChainTimerMs * 4);
        EXPECT_EQ(windows.visits, (Visits{"Config 255/0", "Interp 2"}));
        EXPECT_FALSE(main.GotoBasicOp());
    });
}

TEST_F(ChainTest, NestedTicksInsideAChainedWindowDoNothing) {
    size_t visitsInside = 0;
    windows.answers = {{1, 1, 1, {}}, {2, kKeep, kKeep, [&] {
                                           clock.Advance(MainDialog::kChainTimerMs * 5);
                                           visitsInside = windows.visits.size();
                                       }}};
    RunStartWindow([&](MainDialog& main) {
        main.SendClick(1000);
        // This tick opens Basic Operation, whose script advances the clock five more periods
        // before the outer tick has finished. The request must not still count as pending during
        // that time, or a second window would open.
        clock.Advance(MainDialog::kChainTimerMs);
    });
    EXPECT_EQ(visitsInside, 2u);
    EXPECT_EQ(windows.visits, (Visits{"Config 255/0", "BasicOp 1/1"}));
}

TEST_F(ChainTest, StartWindowLayout) {
    RunStartWindow([&](MainDialog& main) {
        EXPECT_EQ(main.GetWindowText(), "kv4mx_Pavo");
        struct Button {
            int id;
            const char* text;
            int x;
        };
        for (const Button& b :
             {Button{1000, "Configuration", 9}, Button{1001, "Basic Operation", 111},
              Button{1002, "Interpolation", 211}}) {
            EXPECT_EQ(main.GetItemText(b.id), b.text);
            const pf::Rect r = main.GetItemRect(b.id);
            EXPECT_EQ(r.left, main.DluToPixelsX(b.x)) << b.text;
            EXPECT_EQ(r.top, main.DluToPixelsY(175)) << b.text;
            // The right edge converts the sum, for example 9 + 92 = 101, instead of adding two
            // converted values, which could round differently.
            EXPECT_EQ(r.right, main.DluToPixelsX(b.x + 92)) << b.text;
            EXPECT_EQ(r.bottom, main.DluToPixelsY(175 + 29)) << b.text;
        }
    });
}

TEST_F(ChainTest, DefaultConfigurationIsLoadedWhenTheStartWindowOpens) {
    const auto writeDefault = [&](uint8_t slot1, uint8_t slot3, uint8_t pulseModeX) {
        // 928 bytes are eight blocks of 116, one per slot. Slot 1 starts at byte 116 and slot 3 at
        // 348, and the pulse mode of slot 1's first axis is at byte 120.
        std::vector<char> bytes(928, 0);
        bytes[1 * 116] = static_cast<char>(slot1);
        bytes[3 * 116] = static_cast<char>(slot3);
        bytes[1 * 116 + 4] = static_cast<char>(pulseModeX);
        const fs::path file = disk.DefaultConfigFile();
        fs::create_directories(file.parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the start window looks for the file.
        std::ofstream(file, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    // Something at the default path that is not a regular file is no configuration file: the
    // start neither waits on it nor loads anything.
    std::optional<test::NamedPipe> pipe;
    const auto makeFolder = [&] { fs::create_directories(disk.DefaultConfigFile()); };
    const auto makePipe = [&] {
        fs::create_directories(disk.DefaultConfigFile().parent_path());
        // Opening a named pipe for reading normally blocks until a writer appears, so a start that
        // tried to read it would hang.
        pipe.emplace(disk.DefaultConfigFile());
        ASSERT_TRUE(pipe->Created());
    };
    struct Case {
        const char* what;
        std::function<void()> prepare;
        size_t messages;
        int pulseModeX;
        size_t applies;
    };
    // The matching file marks slots 1 and 3, the modules present, and gives 2 modules times 4 axes
    // = 8 applies. Without slot 3 the file is refused as a whole: one message, no applies, and
    // pulse mode still 0.
    const Case cases[] = {
        {"no file", [] {}, 0, 0, 0},
        {"matching file", [&] { writeDefault(1, 1, 4); }, 0, 4, 8},
        {"file without slot 3", [&] { writeDefault(1, 0, 4); }, 1, 0, 0},
        {"a folder", makeFolder, 0, 0, 0},
        {"a named pipe", makePipe, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The previous case's pipe is released before the disk is wiped, and the wipe keeps one
        // case's file from being found by the next.
        pipe.reset();
        disk.Wipe();
        c.prepare();
        prompts.Clear();
        driver.ClearCalls();
        RunStartWindow([&](MainDialog& main) {
            // The file is read while the start window opens, so the table already shows the result
            // when the body runs.
            EXPECT_EQ(main.Table().Record(1).axes[0].pulseMode, c.pulseModeX) << c.what;
        });
        EXPECT_EQ(prompts.Messages().size(), c.messages) << c.what;
        EXPECT_EQ(driver.CallsTo("kv4mx_set_pulse_mode").size(), c.applies) << c.what;
        if (pipe) {
            EXPECT_FALSE(pipe->ReleasedAReader()) << "the start waited for a writer";
        }
    }
}

}  // namespace
}  // namespace pavo
