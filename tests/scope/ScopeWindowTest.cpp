// The Motion Scope window over the simulated modules in virtual time, beside a host dialog.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ScopeFiles.h"
#include "ScopeOpenFixture.h"
#include "platform/DialogTemplate.h"
#include "platform/testing/FileFaults.h"
#include "platform/testing/PlotProbe.h"
#include "platform/testing/Robot.h"
#include "platform/testing/ScrollProbe.h"
#include "platform/testing/TextFitProbe.h"
#include "platform/testing/VirtualTime.h"
#include "scope/CaptureFile.h"
#include "scope/ScopeCsv.h"
#include "scope/ScopeTriggerWindow.h"
#include "scope/ScopeWindow.h"
#include "support/FaultyDriver.h"
#include "support/ManualClock.h"
#include "support/PromptsRecorder.h"
#include "support/ScratchDisk.h"
#include "support/SimHarness.h"

namespace pavo {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

// Exercises the scope window as a user would: a robot clicks and types, the simulated driver moves
// axes, and advancing the virtual clock produces samples and display ticks. Each test then
// compares the readout, status line, plot and sample buffer with what the driver was told to do.
// The fixture either opens the window around a test body, or the test builds its own window inside
// a host dialog when it must close it, size its ring or sample on a thread. The trigger tests
// reuse this fixture and add helpers that fill in the trigger window and arm it.
constexpr uint8_t kSlot = 1;
constexpr std::string_view kHost = R"({"id": 904, "caption": "Host", "size": [100, 40],
  "controls": [{"kind": "button", "id": 1, "text": "OK", "rect": [10, 10, 40, 14]}]})";

// A minimal modal parent for tests that own their ScopeWindow. The body is handed to
// RunInNextModal first, DoModal then runs it, and the body must finish with EndDialog so that
// DoModal can return.
class Host : public pf::Dialog {
public:
    Host() : pf::Dialog(pf::ParseDialogTemplate(kHost, "host")) {}
};

// Formats a time the way the readout prints it, with three decimals, so that a measured value can
// be searched for in the text: 0.5 gives "0.500 s".
std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", s);
    return text;
}

class ScopeWindowTest : public ScopeOpenTest {
protected:
    // XY view on: the half circle CaptureArc moves, its centre and ends found.
    static void ExpectTheArcInTheXyView(ScopeWindow& scope) {
        // The button toggles, so the XY view must be off when this helper is called. The ASSERTs
        // below leave only this helper when they fail; the calling test runs on.
        pf::Robot::Click(scope, ScopeWindow::IDC_XY);
        const pf::Plot& plot = scope.GetPlot();
        ASSERT_TRUE(plot.ShowsXy());
        ASSERT_EQ(plot.XyPanels().size(), 1u);
        // The panel belongs to the plot and is held by reference, so nothing here may click or
        // advance the clock while it is in use.
        const pf::PlotXyPanel& panel = plot.XyPanels()[0];
        EXPECT_EQ(panel.title.substr(0, 5), "X / Y");
        // Centre, start and finish are optional, so their presence is asserted before any of them
        // is dereferenced below.
        ASSERT_TRUE(panel.centre && panel.start && panel.finish);
        EXPECT_NEAR(panel.centre->x, 20000, 1);
        EXPECT_NEAR(panel.centre->y, 0, 1);
        EXPECT_NEAR(panel.finish->x, 40000, 0.5);
        // Every path point must lie on the circle of radius 20000 about (20000, 0), to within one
        // pulse. At the finish (40000, 0) the distance is hypot(20000, 0) = 20000; at the top
        // (20000, 20000) it is hypot(0, 20000), again 20000.
        for (const auto& p : panel.path) {
            ASSERT_NEAR(std::hypot(p.x - 20000, p.y), 20000, 1.0);
        }
    }
    // Names axes by the driver's axis numbers, which are 1, 2 and 4 for X, Y and Z rather than 1,
    // 2, 3; a 0 leaves that place unused. Passing `xy` declares the axes a plane, and that is what
    // enables the XY button.
    static WorkTarget Axes(std::array<uint32_t, kScopeAxes> axes, bool xy = false) {
        return WorkTarget::OfAxes("Test", kSlot, axes, xy);
    }

    // Records the beeps and message boxes that the window raises, so a test can prove that a
    // refused entry beeped or that a failure stayed in the status line.
    PromptsRecorder prompts;
};

// A move of 100000 pulses is long enough to reach its top speed. Even from standstill, 50000 PPS
// at 80000 PPS per second takes 50000² / (2 × 80000) = 15625 pulses, so both ramps together need
// 31250 and the rest runs at 50000.
TEST_F(ScopeWindowTest, CapturesTheNextMoveFreezesItAndShowsItsMeasurements) {
    WithScope(sim.Driver(), Axes({1, 0, 0}), [&](ScopeWindow& scope) {
        EXPECT_THAT(scope.GetWindowText(), HasSubstr("Slot 1: X (Test)"));
        // 500 ms at the default period of 10 ms gives the 50 samples expected next.
        clock.Advance(500);
        EXPECT_EQ(scope.Buffer().Size(), 50u) << "every 10 ms";
        pf::Robot::Click(scope, ScopeWindow::IDC_CAPTURE);
        ASSERT_TRUE(scope.Capturing());
        // The capture is armed before the move starts, so these 100 ms supply samples of the axis
        // at rest ahead of the trigger.
        clock.Advance(100);
        ASSERT_EQ(0, sim.Driver().kv4mx_t_move(kSlot, 1, 10000, 50000, 80000, 80000, 100000, 0));
        UntilFrozen(scope);
        ASSERT_TRUE(scope.Frozen());
        const MoveMeasurements& m = scope.Measurements()[0];
        EXPECT_EQ(m.peakSpeed, 50000);
        EXPECT_EQ(m.finalCommand, 100000);
        const std::string readout = scope.GetItemText(ScopeWindow::IDC_READOUT);
        EXPECT_THAT(readout, HasSubstr("peak speed: 50000 PPS"));
        EXPECT_THAT(readout, HasSubstr("final command: 100000"));
        EXPECT_THAT(readout, HasSubstr("finish: " + m.finishReason));
        EXPECT_EQ(scope.GetItemText(ScopeWindow::IDC_PAUSE), "Run");
        // The size is noted once the capture is frozen; another 500 ms would add 50 samples if
        // sampling had not stopped.
        const size_t held = scope.Buffer().Size();
        clock.Advance(500);
        EXPECT_EQ(scope.Buffer().Size(), held) << "a capture stays as it was";
        // StartSeq is a sequence number, not an index, so the sample is fetched with BySeq rather
        // than At. Sample times are in microseconds and the plot's axis is in seconds, hence the
        // division by 1e6.
        EXPECT_DOUBLE_EQ(scope.GetPlot().ViewStart(),
                         scope.Buffer().BySeq(scope.Trigger().StartSeq()).timeUs / 1e6)
            << "the picture shows the capture";
        pf::Robot::Click(scope, ScopeWindow::IDC_PAUSE);  // Run: wait for the next move
        EXPECT_FALSE(scope.Frozen());
        // Capture mode is still on, so Run arms the trigger again instead of returning to the
        // roll.
        EXPECT_EQ(scope.Trigger().GetState(), CaptureTrigger::State::Armed);
    });
    EXPECT_TRUE(prompts.Messages().empty());
}

// Three stretches of 100 ms, good, failing and good again, give ten samples each. A failed read
// still leaves a sample in the buffer, so the expected size is 30 and not 20.
TEST_F(ScopeWindowTest, FailedReadsAreCountedInItsStatusLineAndNeverStopItOrRaiseAMessage) {
    // Wraps the simulated driver so that every call from the window can be failed and counted. It
    // is declared outside WithScope because the window holds on to it for its whole life.
    FaultyDriver faulty(sim.Driver());
    WithScope(faulty, Axes({1, 0, 0}), [&](ScopeWindow& scope) {
        clock.Advance(100);
        faulty.FailAll(-1);
        clock.Advance(100);
        faulty.Heal();
        clock.Advance(100);
        EXPECT_EQ(scope.Buffer().Size(), 30u) << "sampling went on through the failures";
        // Ten failing samples with seven reads each make 70 failed reads.
        EXPECT_EQ(scope.Sampler().FailedReads(), 70u);
        EXPECT_THAT(scope.StatusText(), HasSubstr("70 failed reads"));
        EXPECT_THAT(scope.StatusText(), HasSubstr("kv4mx_get_out1_status() -1"));
        // Eight reads a good sample (the command twice), seven a failed one.
        EXPECT_EQ(faulty.CallCount(), 20u * 8 + 10u * 7) << "reads and nothing else";
    });
    EXPECT_TRUE(prompts.Messages().empty());
}

// Out-of-range entries are replaced by the nearest bound with one beep: a period of 0 becomes 1
// and 250 becomes 100, while 20 is kept silently.
TEST_F(ScopeWindowTest, TheSamplePeriodAndRollSpanTakeTheirBoundsWithABeep) {
    WithScope(sim.Driver(), Axes({1, 0, 0}), [&](ScopeWindow& scope) {
        struct Case {
            int id;
            const char* typed;
            const char* shown;
            int beeps;
        } cases[] = {
            {ScopeWindow::IDC_PERIOD, "0", "1", 1},   {ScopeWindow::IDC_PERIOD, "250", "100", 1},
            {ScopeWindow::IDC_PERIOD, "20", "20", 0}, {ScopeWindow::IDC_SPAN, "0", "1", 1},
            {ScopeWindow::IDC_SPAN, "5", "5", 0},
        };
        // The order of the cases matters. The last one for each field leaves a valid value behind,
        // a period of 20 ms and a span of 5 s, and the checks after the loop rely on both.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            // The recorder's count grows over the whole test, so each case is judged by the
            // difference from here.
            const int before = prompts.Beeps();
            pf::Robot::ClearEdit(scope, c.id);
            pf::Robot::Type(scope, c.id, c.typed);
            EXPECT_EQ(scope.GetItemText(c.id), c.shown);
            EXPECT_EQ(prompts.Beeps() - before, c.beeps);
        }
        ASSERT_EQ(scope.PeriodMs(), 20u);
        // Samples taken at the earlier period are still in the buffer, so only the growth is
        // compared: 1000 ms / 20 ms = 50.
        const size_t before = scope.Buffer().Size();
        clock.Advance(1000);
        EXPECT_EQ(scope.Buffer().Size() - before, 50u) << "a sample every 20 ms";
        // Gives the display tick time to run after the new span was set, because the view is moved
        // by that tick and not by each sample.
        clock.Advance(100);
        const pf::Plot& plot = scope.GetPlot();
        // The view is as wide as the typed span although the test has advanced the clock by only
        // 1.1 s.
        EXPECT_DOUBLE_EQ(plot.ViewEnd() - plot.ViewStart(), 5.0) << "rolls the last 5 s";
        // As of the last display tick, at most 100 ms behind the newest sample.
        const double newest = scope.Buffer().Newest().timeUs / 1e6;
        // The view end is bracketed rather than compared exactly: it may not run ahead of the
        // newest sample, and it may lag by one display tick at most.
        EXPECT_LE(plot.ViewEnd(), newest);
        EXPECT_GE(plot.ViewEnd(), newest - 0.1);
    });
}

TEST_F(ScopeWindowTest, CursorsShowTheValuesAtEachAndTheirDifference) {
    WithScope(sim.Driver(), Axes({1, 0, 0}), [&](ScopeWindow& scope) {
        // A constant-speed move keeps the command counter climbing, so the two cursors are sure to
        // read different values.
        ASSERT_EQ(0, sim.Driver().kv4mx_const_move(kSlot, 1, 1000, 100000));
        clock.Advance(1000);
        // Pausing first keeps the buffer still. Otherwise new samples would keep rolling the view
        // while the cursors are being placed.
        pf::Robot::Click(scope, ScopeWindow::IDC_PAUSE);
        ASSERT_TRUE(scope.Paused());
        pf::Plot& plot = scope.GetPlot();
        pf::PlotProbe user(plot);
        // Samples 10 and 60 are 50 periods of 10 ms apart, which is the "B-A 0.500 s" looked for
        // below.
        const double t0 = scope.Buffer().At(10).timeUs / 1e6;
        const double t1 = scope.Buffer().At(60).timeUs / 1e6;
        user.Click(t0);
        user.Click(t1);
        const std::string readout = scope.GetItemText(ScopeWindow::IDC_READOUT);
        const int32_t c0 = scope.Buffer().At(10).axes[0].command;
        const int32_t c1 = scope.Buffer().At(60).axes[0].command;
        // Guards the check that follows: if the axis had not moved, the difference would be 0 and
        // the readout would prove nothing.
        ASSERT_GT(c1, c0);
        EXPECT_THAT(readout, HasSubstr("B-A 0.500 s"));
        EXPECT_THAT(readout, HasSubstr("X command: " + std::to_string(c0) + " | " +
                                       std::to_string(c1) + " | " + std::to_string(c1 - c0)));
        // A is 0.01 s from this click and B is 0.49 s away, so with both cursors placed a further
        // click moves A.
        user.Click(t0 + 0.01);  // the nearer, A, moves
        EXPECT_DOUBLE_EQ(*plot.Cursor(0), t0 + 0.01);
        user.ClearCursors();
        EXPECT_THAT(scope.GetItemText(ScopeWindow::IDC_READOUT), Not(HasSubstr("Cursors")));
    });
}

// Covers both exports when they succeed, then each with an injected file error. After a failure
// the status line must say why, LastExport must still name the last good file, and the folder must
// hold just the two good files.
TEST_F(ScopeWindowTest, ExportsTheCaptureAsCsvAndThePictureAsPngAndSaysSoWhenItCannot) {
    ScratchDisk disk;
    // The test does not create this folder, so the first export has to.
    const fs::path folder = disk.Root() / "exports";
    WithScope(sim.Driver(), Axes({1, 0, 0}), [&](ScopeWindow& scope) {
        pf::Robot::ClearEdit(scope, ScopeWindow::IDC_FOLDER);
        pf::Robot::Type(scope, ScopeWindow::IDC_FOLDER, folder.string());
        scope.SetCapture(true);
        clock.Advance(50);
        ASSERT_EQ(0, sim.Driver().kv4mx_t_move(kSlot, 1, 1000, 20000, 100000, 100000, 5000, 0));
        UntilFrozen(scope);
        pf::Robot::Click(scope, ScopeWindow::IDC_EXPORT_CSV);
        const fs::path csv = scope.LastExport();
        ASSERT_EQ(csv.parent_path(), folder);
        EXPECT_EQ(csv.extension(), ".csv");
        EXPECT_THAT(scope.StatusText(), HasSubstr("Saved"));
        std::string error;
        const auto table = ScopeCsv::Parse(ReadBytes(csv), error);
        ASSERT_TRUE(table) << error;
        // EndSeq is one past the last captured sample, so the difference is the exact number of
        // rows, with no 1 to add.
        EXPECT_EQ(table->rows.size(), scope.Trigger().EndSeq() - scope.Trigger().StartSeq());
        // Column 1 is the X command. A cell may be empty, hence the dereference of the optional
        // value.
        EXPECT_EQ(*table->rows.back()[1], 5000.0) << "X command at the end";

        pf::Robot::Click(scope, ScopeWindow::IDC_EXPORT_PNG);
        const fs::path png = scope.LastExport();
        EXPECT_EQ(png.extension(), ".png");
        const std::string picture = ReadBytes(png);
        // A PNG begins with the byte 0x89 and the letters follow it, so the comparison starts at
        // offset 1.
        EXPECT_EQ(picture.substr(1, 3), "PNG");
        // Wider and taller than the plot: the measurements beside it, the caption and the
        // legend above and below it.
        ASSERT_GE(picture.size(), 24u);
        // Reads a 32-bit big-endian number, the byte order of PNG. Each char goes through uint8_t
        // first, because a signed char of 0x80 or more would be sign-extended and fill the upper
        // bits. The bytes 00 00 05 DC give 5 × 256 + 220 = 1500.
        const auto be32 = [&](size_t at) {
            return (uint32_t(uint8_t(picture[at])) << 24) |
                   (uint32_t(uint8_t(picture[at + 1])) << 16) |
                   (uint32_t(uint8_t(picture[at + 2])) << 8) | uint32_t(uint8_t(picture[at + 3]));
        };
        const pf::Rect plot = scope.GetPlot().Place();
        // The 8-byte signature, the header chunk's 4-byte length and its 4-byte type put the width
        // at offset 16 and the height at 20, which is why at least 24 bytes were required.
        EXPECT_GT(be32(16), uint32_t(plot.Width()) + 300);
        EXPECT_GT(be32(20), uint32_t(plot.Height()));

        // The injected fault is global and stays until Reset, so it is lifted right after the
        // export; the file work later in the test would fail with it.
        pf::FileFaults::FailCreate();
        EXPECT_FALSE(scope.ExportCsv());
        pf::FileFaults::Reset();
        EXPECT_THAT(scope.StatusText(), HasSubstr("Export failed:"));
        EXPECT_EQ(scope.LastExport(), png.string()) << "nothing new was written";
        // Here the file can be created and the error comes after 100 bytes, so a partly written
        // file has to be cleaned up, unlike the failed creation above.
        pf::FileFaults::FailWriteAfter(100);
        EXPECT_FALSE(scope.ExportPng());
        pf::FileFaults::Reset();
        EXPECT_THAT(scope.StatusText(), HasSubstr("No space left on device"));
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // A directory iterator gives entries in no particular order, so the names are sorted
        // before they are compared with a fixed list.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names,
                  (std::vector<std::string>{csv.filename().string(), png.filename().string()}))
            << "a failed export leaves no part behind";
    });
    EXPECT_TRUE(prompts.Messages().empty()) << "the status line says it, no message box";
}

TEST_F(ScopeWindowTest, TheXyViewOfAnArcShowsItsPathStartFinishAndCentre) {
    WithScope(sim.Driver(), Axes({1, 2, 0}, true), [&](ScopeWindow& scope) {
        EXPECT_TRUE(scope.IsItemEnabled(ScopeWindow::IDC_XY));
        CaptureArc(scope);
        // An ASSERT that fails inside CaptureArc returns from that function alone, so the body has
        // to ask for the failure and stop by itself.
        if (HasFatalFailure())
            return;
        ExpectTheArcInTheXyView(scope);
    });
}

TEST_F(ScopeWindowTest, KeepsItsSamplesAndSettingsWhileClosedAndReopened) {
    // The window takes its time from a function that returns microseconds; virtual time counts
    // milliseconds, hence the factor 1000. The window is built here rather than by WithScope
    // because it must live on through Escape and a second Open.
    ScopeWindow scope(sim.Driver(), [] { return int64_t(pf::VirtualTime::NowMs()) * 1000; });
    scope.SetTarget(Axes({1, 0, 0}));
    Host host;
    pf::RunInNextModal([&](pf::Dialog& h) {
        ASSERT_TRUE(scope.Open());
        pf::Robot::ClearEdit(scope, ScopeWindow::IDC_PERIOD);
        pf::Robot::Type(scope, ScopeWindow::IDC_PERIOD, "50");
        clock.Advance(500);
        pf::Robot::PressEscape(scope);
        EXPECT_FALSE(scope.IsWindowOpen());
        clock.Advance(500);
        ASSERT_TRUE(scope.Open());
        EXPECT_EQ(scope.GetItemText(ScopeWindow::IDC_PERIOD), "50");
        // 500 ms at 50 ms gives ten samples. The 500 ms that passed while the window was closed
        // add none, and reopening does not clear the ten.
        EXPECT_EQ(scope.Buffer().Size(), 10u) << "nothing sampled while closed, nothing lost";
        h.EndDialog(pf::IDOK);
    });
    host.DoModal();
}

// Walks one open window through four target changes. The same axes, or a target that names none,
// keep the samples; other axes empty the buffer; a target without a slot stops the sampling.
TEST_F(ScopeWindowTest, OnlyOtherAxesStartTheTracesAfreshAndAWindowWithoutAxesKeepsThem) {
    WithScope(sim.Driver(), Axes({1, 0, 0}), [&](ScopeWindow& scope) {
        clock.Advance(100);
        const size_t samples = scope.Buffer().Size();
        // The buffer must hold something here, or "kept" could not be told from "cleared" in the
        // steps below.
        ASSERT_GT(samples, 0u);

        // The same axis in another window: the samples go on, the caption names that window.
        scope.SetTarget(WorkTarget::OfAxes("Basic Operation", kSlot, {1, 0, 0}));
        EXPECT_THAT(scope.GetWindowText(), HasSubstr("Slot 1: X (Basic Operation)"));
        EXPECT_EQ(scope.Buffer().Size(), samples);

        // A window that chooses no axis: the same axis goes on beside it.
        scope.SetTarget(WorkTarget::OfModule("kv4mx_Pavo", 3));
        EXPECT_THAT(scope.GetWindowText(), HasSubstr("Slot 1: X (kv4mx_Pavo)"));
        // The module target names slot 3 but no axis, so the window goes on with the slot and axis
        // it already had; only the caption takes the new name.
        EXPECT_EQ(scope.Target().slot, kSlot);
        clock.Advance(100);
        EXPECT_GT(scope.Buffer().Size(), samples);

        // Other axes start afresh, and are what the sampler reads from now on.
        scope.SetTarget(WorkTarget::OfAxes("Interpolation Move", kSlot, {2, 4, 0}, true));
        EXPECT_THAT(scope.GetWindowText(), HasSubstr("Slot 1: Y, Z (Interpolation Move)"));
        EXPECT_EQ(scope.Buffer().Size(), 0u);
        EXPECT_TRUE(scope.IsItemEnabled(ScopeWindow::IDC_XY));
        clock.Advance(50);
        // 50 ms at 10 ms gives five samples, all of the new axes, because the buffer was empty
        // just before.
        EXPECT_EQ(scope.Buffer().Size(), 5u);

        // A mode window with no axis chosen: nothing is sampled.
        scope.SetTarget(WorkTarget::OfAxes("Basic Operation", kNoSlot, {1, 0, 0}));
        EXPECT_THAT(scope.GetWindowText(), HasSubstr("no axis selected"));
        EXPECT_FALSE(scope.IsItemEnabled(ScopeWindow::IDC_XY));
        clock.Advance(50);
        EXPECT_EQ(scope.Buffer().Size(), 0u);
        // The first 17 characters are exactly "No axis to follow"; what comes after them in the
        // status line is left open.
        EXPECT_EQ(scope.StatusText().substr(0, 17), "No axis to follow");
    });
}

// While a capture is frozen, a new target is only remembered. The buffer, the measurements and
// Shown() stay with the old axis, and Run then switches to the latest target and starts empty.
TEST_F(ScopeWindowTest, ACaptureStaysWhenTheTargetChangesAndSaysWhatItWasOfUntilRunStartsAnother) {
    WithScope(sim.Driver(), Axes({1, 0, 0}), [&](ScopeWindow& scope) {
        scope.SetCapture(true);
        clock.Advance(50);
        ASSERT_EQ(0, sim.Driver().kv4mx_t_move(kSlot, 1, 1000, 20000, 100000, 100000, 5000, 0));
        UntilFrozen(scope);
        ASSERT_TRUE(scope.Frozen());
        // Size and peak speed are copied before the targets change, so each later check compares
        // with the original capture and not with the previous step.
        const size_t held = scope.Buffer().Size();
        const double peak = scope.Measurements()[0].peakSpeed;

        // The changes are applied in this order to one window. The last names no axis, so Run
        // would still follow Y and Z from the change before it, under the new window's name.
        struct Change {
            const char* what;
            WorkTarget target;
            const char* follows;
        } changes[] = {
            {"another tree item", WorkTarget::OfAxes("Test", kSlot, {2, 0, 0}), "Y (Test)"},
            {"another interpolation mode",
             WorkTarget::OfAxes("Interpolation Move", kSlot, {2, 4, 0}, true),
             "Y, Z (Interpolation Move)"},
            {"another window", WorkTarget::OfModule("kv4mx_Pavo", 3), "Y, Z (kv4mx_Pavo)"},
        };
        for (const Change& c : changes) {
            SCOPED_TRACE(c.what);
            scope.SetTarget(c.target);
            clock.Advance(200);
            EXPECT_TRUE(scope.Frozen());
            EXPECT_EQ(scope.Buffer().Size(), held) << "the capture is kept as it was";
            EXPECT_EQ(scope.Measurements()[0].peakSpeed, peak);
            const std::string readout = scope.GetItemText(ScopeWindow::IDC_READOUT);
            EXPECT_THAT(readout, HasSubstr("Of Slot 1: X (Test), 20"));
            EXPECT_THAT(readout, HasSubstr(std::string("Run follows Slot 1: ") + c.follows));
            // Shown() is what the picture is of, axis 1 or X, while SetTarget has already put Y
            // first among the axes to follow next.
            EXPECT_EQ(scope.Shown().axes[0], 1u);
        }
        EXPECT_THAT(scope.GetWindowText(), HasSubstr("Slot 1: Y, Z (kv4mx_Pavo)"));

        pf::Robot::Click(scope, ScopeWindow::IDC_PAUSE);  // Run: the next move, of Y and Z
        EXPECT_FALSE(scope.Frozen());
        EXPECT_EQ(scope.Shown().axes[0], 2u);
        EXPECT_EQ(scope.Buffer().Size(), 0u) << "the new axes start afresh";
        clock.Advance(50);
        EXPECT_EQ(scope.Buffer().Size(), 5u);
        EXPECT_THAT(scope.GetItemText(ScopeWindow::IDC_READOUT), Not(HasSubstr("Of Slot")));
    });
}

TEST_F(ScopeWindowTest, CursorsGoWithANewCaptureAndWithSamplesTheRingNoLongerHolds) {
    // The last argument limits the ring to 200 samples, 2 s at 10 ms, so that the test can push a
    // sample out within a short run.
    ScopeWindow scope(
        sim.Driver(), [] { return int64_t(pf::VirtualTime::NowMs()) * 1000; }, 200);
    scope.SetTarget(Axes({1, 0, 0}));
    Host host;
    pf::RunInNextModal([&](pf::Dialog& h) {
        ASSERT_TRUE(scope.Open());
        pf::PlotProbe user(scope.GetPlot());
        // 160 samples fit in the ring of 200, so nothing has been dropped yet and the indices 20
        // and 150 used below both exist.
        clock.Advance(1600);
        user.Click(scope.Buffer().At(20).timeUs / 1e6);
        user.Click(scope.Buffer().At(150).timeUs / 1e6);
        ASSERT_THAT(scope.GetItemText(ScopeWindow::IDC_READOUT), HasSubstr("Cursors"));

        // The ring of 200 samples runs on past A: A goes, B stays with its values.
        clock.Advance(900);
        // 250 samples have now been taken and the ring keeps the last 200, so the first 50 are
        // gone. Cursor A stood on index 20 and falls out; B stood on 150 and is still held.
        EXPECT_FALSE(scope.GetPlot().Cursor(0)) << "A is older than the oldest sample";
        ASSERT_TRUE(scope.GetPlot().Cursor(1));
        std::string readout = scope.GetItemText(ScopeWindow::IDC_READOUT);
        EXPECT_THAT(readout, Not(HasSubstr(" A ")));
        EXPECT_THAT(readout, HasSubstr("X command: "));

        // A new capture: cursors placed on the roll have nothing to read there.
        scope.SetCapture(true);
        clock.Advance(50);
        ASSERT_EQ(0, sim.Driver().kv4mx_t_move(kSlot, 1, 1000, 20000, 100000, 100000, 500, 0));
        // Places a cursor while the move is being recorded, so the checks below show that freezing
        // the new capture clears even a cursor set during it.
        user.Click(scope.Buffer().Newest().timeUs / 1e6);
        UntilFrozen(scope);
        ASSERT_TRUE(scope.Frozen());
        EXPECT_FALSE(scope.GetPlot().Cursor(0));
        EXPECT_FALSE(scope.GetPlot().Cursor(1));
        EXPECT_THAT(scope.GetItemText(ScopeWindow::IDC_READOUT), Not(HasSubstr("Cursors")));
        h.EndDialog(pf::IDOK);
    });
    host.DoModal();
}

// The same window exports twice, first a frozen capture and then the roll. The row count tells
// which samples were written, and the "about" entries must describe the same thing.
TEST_F(ScopeWindowTest, CsvInTheXyViewHoldsTheCaptureAndSaysWhatItIsOf) {
    ScratchDisk disk;
    WithScope(sim.Driver(), Axes({1, 2, 0}, true), [&](ScopeWindow& scope) {
        scope.SetProgramVersion("9.8.7");
        pf::Robot::ClearEdit(scope, ScopeWindow::IDC_FOLDER);
        pf::Robot::Type(scope, ScopeWindow::IDC_FOLDER, disk.Root().string());
        // Puts 300 samples into the ring, so an export of the whole ring would have clearly more
        // rows than the capture.
        clock.Advance(3000);                           // a roll of samples before the capture
        pf::Robot::Click(scope, ScopeWindow::IDC_XY);  // the XY view before the capture
        ASSERT_TRUE(scope.GetPlot().ShowsXy());
        CaptureArc(scope);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(scope.ExportCsv());
        std::string error;
        const auto table = ScopeCsv::Parse(ReadBytes(scope.LastExport()), error);
        ASSERT_TRUE(table) << error;
        EXPECT_EQ(table->rows.size(), scope.Trigger().EndSeq() - scope.Trigger().StartSeq())
            << "the capture, not the ring";
        EXPECT_EQ(*table->rows.back()[1], 40000.0) << "X command at the arc's end";

        // The entries go into a map for lookup by key. A missing key reads as an empty string
        // through [], which fails the comparison instead of crashing.
        std::map<std::string, std::string> about(table->about.begin(), table->about.end());
        EXPECT_EQ(about["program"], "kv4mx Pavo 9.8.7");
        EXPECT_EQ(about["module slot"], "1");
        EXPECT_EQ(about["axes"], "X (axis 1), Y (axis 2)");
        EXPECT_EQ(about["sample period (ms)"], "10");
        EXPECT_THAT(about["trigger"], HasSubstr("before DRV rose"));
        EXPECT_THAT(about["capture start"],
                    ::testing::MatchesRegex(
                        "20[0-9][0-9]-[01][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9]"));
        // Looked up with count, because [] would insert the key. This test gives the window no
        // configuration, so the file must not mention a hash.
        EXPECT_EQ(about.count("configuration sha256"), 0u);

        // Rolling in the XY view: the span's samples, the path that is drawn.
        pf::Robot::Click(scope, ScopeWindow::IDC_ROLL);
        pf::Robot::ClearEdit(scope, ScopeWindow::IDC_SPAN);
        pf::Robot::Type(scope, ScopeWindow::IDC_SPAN, "1");
        // 2 s is longer than the span of 1 s, so the view is full of rolled samples by the time of
        // the export.
        clock.Advance(2000);
        ASSERT_TRUE(scope.ExportCsv());
        const auto rolled = ScopeCsv::Parse(ReadBytes(scope.LastExport()), error);
        ASSERT_TRUE(rolled) << error;
        // 1 s at 10 ms is 100 samples. The two spare rows allow for where the ends of the span
        // fall between samples.
        EXPECT_NEAR(double(rolled->rows.size()), 100.0, 2.0) << "1 s of samples every 10 ms";
        std::map<std::string, std::string> rolledAbout(rolled->about.begin(), rolled->about.end());
        EXPECT_EQ(rolledAbout["trigger"], "roll");
    });
}

TEST_F(ScopeWindowTest, TheReadoutOfThreeAxesScrollsToItsLastLine) {
    WithScope(sim.Driver(), Axes({1, 2, 4}), [&](ScopeWindow& scope) {
        scope.SetCapture(true);
        clock.Advance(50);
        // The moves start at the same virtual time with lengths of 3000, 6000 and 12000, so the
        // three axes finish at different moments and the capture has to cover the longest.
        for (uint16_t axis : {1, 2, 4}) {
            ASSERT_EQ(0, sim.Driver().kv4mx_t_move(kSlot, axis, 1000, 20000, 100000, 100000,
                                                   3000 * axis, 0));
        }
        UntilFrozen(scope);
        ASSERT_TRUE(scope.Frozen());
        pf::PlotProbe user(scope.GetPlot());
        // Both cursors are set 0.1 s inside the view. Their lines for three axes are what makes
        // the readout longer than its box.
        user.Click(scope.GetPlot().ViewStart() + 0.1);
        user.Click(scope.GetPlot().ViewEnd() - 0.1);
        const std::string readout = scope.GetItemText(ScopeWindow::IDC_READOUT);
        ASSERT_THAT(readout, HasSubstr("Z acceleration: "));

        for (const pf::TextOverflow& o : pf::TextFitProbe::Check(scope)) {
            ADD_FAILURE() << "control " << o.id << " cuts \"" << o.text << "\": " << o.how;
        }
        const int range = pf::ScrollProbe::Range(scope, ScopeWindow::IDC_READOUT);
        // Without something to scroll, the position checks below would all pass at 0.
        ASSERT_GT(range, 0) << "the text is longer than its box";
        EXPECT_EQ(pf::ScrollProbe::Position(scope, ScopeWindow::IDC_READOUT), 0);
        pf::ScrollProbe::Wheel(scope, ScopeWindow::IDC_READOUT, 1);
        const int one = pf::ScrollProbe::Position(scope, ScopeWindow::IDC_READOUT);
        EXPECT_GT(one, 0);
        // A hundred notches is more than the text needs; the position must stop at the range and
        // not run past it, and likewise at 0 on the way back up.
        for (int i = 0; i < 100; ++i)
            pf::ScrollProbe::Wheel(scope, ScopeWindow::IDC_READOUT, 1);
        EXPECT_EQ(pf::ScrollProbe::Position(scope, ScopeWindow::IDC_READOUT), range)
            << "the last line comes into sight";
        for (int i = 0; i < 100; ++i)
            pf::ScrollProbe::Wheel(scope, ScopeWindow::IDC_READOUT, -1);
        EXPECT_EQ(pf::ScrollProbe::Position(scope, ScopeWindow::IDC_READOUT), 0);

        pf::Robot::Click(scope, ScopeWindow::IDC_ROLL);  // a short text fits: no bar
        // Back on the roll the readout is short, so the range must fall to 0 and not keep the
        // value of the long text.
        EXPECT_EQ(pf::ScrollProbe::Range(scope, ScopeWindow::IDC_READOUT), 0);
    });
}

// One frozen arc is judged with two bands. Typing a new band works the settling out again from the
// samples already held, without another move.
TEST_F(ScopeWindowTest, TheSettleBandSetsHowEachAxisIsSaidToSettleAndTheXyViewItsContourError) {
    WithScope(sim.Driver(), Axes({1, 2, 0}, true), [&](ScopeWindow& scope) {
        EXPECT_EQ(scope.GetItemText(ScopeWindow::IDC_BAND), "10");
        for (uint16_t axis : {1, 2}) {
            ASSERT_EQ(0, sim.Driver().kv4mx_servo_on(kSlot, axis, 1, 0));
        }
        CaptureArc(scope);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(scope.Settled()[0]);
        // Copied, because typing another band below replaces what Settled() returns and the two
        // results are compared afterwards.
        const Settling narrow = *scope.Settled()[0];
        ASSERT_TRUE(narrow.valid);
        ASSERT_TRUE(narrow.bandS);
        std::string readout = scope.GetItemText(ScopeWindow::IDC_READOUT);
        EXPECT_THAT(readout, HasSubstr("settling, band \u00b110 pulses:"));
        EXPECT_THAT(readout, HasSubstr("into the band: " + Seconds(*narrow.bandS)));

        pf::Robot::ClearEdit(scope, ScopeWindow::IDC_BAND);
        pf::Robot::Type(scope, ScopeWindow::IDC_BAND, "5000000");
        EXPECT_EQ(scope.GetItemText(ScopeWindow::IDC_BAND), "1000000") << "the largest band";
        pf::Robot::ClearEdit(scope, ScopeWindow::IDC_BAND);
        pf::Robot::Type(scope, ScopeWindow::IDC_BAND, "0");
        // A band of 0 is accepted: the axis then counts as settled only when it is exactly on its
        // target.
        ASSERT_EQ(scope.BandPulses(), 0);
        const Settling exact = *scope.Settled()[0];
        EXPECT_THAT(scope.GetItemText(ScopeWindow::IDC_READOUT),
                    HasSubstr("settling, band \u00b10 pulses:"));
        ASSERT_TRUE(exact.bandS);
        // Whatever lies within ±0 also lies within ±10, so the time of reaching the narrower band
        // can equal the other but cannot be earlier.
        EXPECT_GE(*exact.bandS, *narrow.bandS) << "a narrower band is reached no sooner";

        pf::Robot::Click(scope, ScopeWindow::IDC_XY);
        readout = scope.GetItemText(ScopeWindow::IDC_READOUT);
        EXPECT_THAT(readout, HasSubstr("X / Y contour error (arc, encoders):\n  peak "));
        EXPECT_THAT(readout, Not(HasSubstr("Cursors")));
    });
}

// Two clocks run here. The sampling thread works in real time, so the test sleeps; the display
// tick is still on the virtual clock, so samples reach the buffer only after clock.Advance.
TEST_F(ScopeWindowTest, OnItsThreadItSamplesInRealTimeAndTheDisplayTickTakesTheSamplesIn) {
    ScopeWindow scope(sim.Driver(), [] { return int64_t(pf::VirtualTime::NowMs()) * 1000; });
    scope.SampleOnThread();
    scope.SetTarget(Axes({1, 0, 0}));
    // Gives the command counter a recognisable value, so the samples can be shown to come from
    // axis 1; -77 does the same for axis 2 later on.
    ASSERT_EQ(0, sim.Driver().kv4mx_set_cmdcounter(kSlot, 1, 1234));
    Host host;
    pf::RunInNextModal([&](pf::Dialog& h) {
        // Taken before Open, so the time measured from here is never shorter than the time the
        // thread has been sampling. The upper bound on the count depends on this.
        const auto opened = std::chrono::steady_clock::now();
        ASSERT_TRUE(scope.Open());
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(scope.Buffer().Size(), 0u) << "taken in only on the display tick";
        clock.Advance(ScopeWindow::kDisplayMs);
        const size_t taken = scope.Buffer().Size();
        // One a slot (a read or a gap) for the real time that passed, however long that was.
        const auto slots = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - opened)
                               .count() /
                           10;
        // 300 ms would give about 30 samples; asking for ten leaves room for a machine under load.
        EXPECT_GE(taken, 10u) << "every 10 ms of real time";
        // If 312 ms passed there were 31 full slots, and one more is allowed for the sample at the
        // very start.
        EXPECT_LE(taken, size_t(slots) + 1);
        for (size_t i = 1; i < taken; ++i) {
            EXPECT_GT(scope.Buffer().At(i).timeUs, scope.Buffer().At(i - 1).timeUs);
        }
        EXPECT_EQ(scope.Buffer().Newest().axes[0].command, 1234);

        // Other axes: the thread reads them from now on.
        scope.SetTarget(Axes({2, 0, 0}));
        ASSERT_EQ(0, sim.Driver().kv4mx_set_cmdcounter(kSlot, 2, -77));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        clock.Advance(ScopeWindow::kDisplayMs);
        // Newest() needs at least one sample, and changing the axes has emptied the buffer, so
        // this is asserted first.
        ASSERT_FALSE(scope.Buffer().Empty());
        EXPECT_EQ(scope.Buffer().Newest().axes[0].command, -77);

        pf::Robot::Click(scope, ScopeWindow::IDC_PAUSE);
        const size_t paused = scope.Buffer().Size();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // The tick would bring in anything the thread had gathered during the sleep, so an
        // unchanged size shows that it gathered nothing.
        clock.Advance(ScopeWindow::kDisplayMs);
        EXPECT_EQ(scope.Buffer().Size(), paused) << "Pause stops the sampling";
        pf::Robot::Click(scope, ScopeWindow::IDC_PAUSE);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        clock.Advance(ScopeWindow::kDisplayMs);
        EXPECT_GT(scope.Buffer().Size(), paused) << "and Run starts it again";

        pf::Robot::PressEscape(scope);
        const size_t closed = scope.Buffer().Size();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(scope.Open());
        clock.Advance(ScopeWindow::kDisplayMs);
        // A thread still running while closed would have added about ten samples in those 100 ms.
        // The three allowed are for the short moment between reopening and the tick.
        EXPECT_LE(scope.Buffer().Size(), closed + 3) << "nothing sampled while closed";
        EXPECT_THAT(scope.StatusText(), HasSubstr("no failed reads"));
        h.EndDialog(pf::IDOK);
    });
    host.DoModal();
}

// The trigger on any channel, set as a user sets it in the window beside the scope.
class ScopeTriggerTest : public ScopeWindowTest {
protected:
    using T = ScopeTriggerWindow;
    // What a test wants typed into the trigger window. The defaults are valid apart from the
    // missing channel, so a test names just the fields it cares about. Mode, channel and edge are
    // positions in the lists.
    struct Choice {
        int mode = 0;     // Single, Normal, Auto
        int channel = 0;  // of the condition's list; 0 none
        int edge = 0;     // rising, falling
        // The numbers are kept as text because they are typed into edit fields, which lets a test
        // enter "abc" or "fast" as well.
        std::string level = "0";
        std::string windowS = "0.5";
        std::string pre = "20";
    };
    // Opens the window beside the scope, types `c` in and arms the trigger.
    T& Arm(ScopeWindow& scope, const Choice& c) {
        // Arm can be called several times in one test, with the trigger window already open from
        // the call before.
        pf::Robot::Click(scope, ScopeWindow::IDC_TRIGGER);
        T& t = scope.TriggerWindow();
        EXPECT_TRUE(t.IsWindowOpen());
        pf::Robot::PickComboItem(t, T::IDC_MODE, c.mode);
        pf::Robot::PickComboItem(t, T::IDC_COND1_AXIS, 0);
        pf::Robot::PickComboItem(t, T::IDC_COND1_CHANNEL, c.channel);
        pf::Robot::PickComboItem(t, T::IDC_COND1_EDGE, c.edge);
        // Each field is cleared and typed anew on every call, so a bad value from an earlier call
        // cannot leak into the next one.
        for (const auto& [id, text] :
             {std::pair{T::IDC_COND1_LEVEL, c.level}, std::pair{T::IDC_WINDOW, c.windowS},
              std::pair{T::IDC_PRE, c.pre}}) {
            pf::Robot::ClearEdit(t, id);
            pf::Robot::Type(t, id, text);
        }
        // Arming may be refused, and nothing is checked here. The window is returned so that the
        // caller can look at Triggering() and quote Message().
        pf::Robot::Click(t, T::IDC_ARM);
        return t;
    }
    // Advances virtual time in steps of one sample until a capture is on screen. Running into the
    // limit is no failure here, so callers assert ShowsStill() afterwards.
    void UntilStill(ScopeWindow& scope, uint64_t limitMs = 10000) {
        for (uint64_t t = 0; t < limitMs && !scope.ShowsStill(); t += 10) {
            clock.Advance(10);
        }
    }
    // Forces the alarm input of axis 1 on or off in the simulator. The change is seen by the
    // trigger at the next sample, so the clock must advance between two calls.
    void Alarm(bool on) {
        ASSERT_EQ(0, sim.Driver().kv4mx_sim_force_input(kSlot, 1, KV4MX_DI_ALARM,
                                                        on ? KV4MX_SIM_ACTIVE : 0));
    }
};

// The window of 0.4 s keeps the default 20 % before the trigger, so a capture ends 0.32 s after
// its edge. The edges are 0.5 s apart, which leaves time to arm again before the second.
TEST_F(ScopeTriggerTest, NormalModeCatchesAnAlarmEdgeEachTimeAndListsTheCapturesToPickFrom) {
    WithScope(sim.Driver(), Axes({1, 0, 0}), [&](ScopeWindow& scope) {
        clock.Advance(300);
        T& t = Arm(scope, {.mode = 1, .channel = 5, .windowS = "0.4"});  // ALM rising
        ASSERT_TRUE(scope.Triggering()) << t.Message();
        // Roll, capture and trigger exclude one another, so arming the trigger must clear both of
        // the other checks.
        EXPECT_EQ(scope.GetCheck(ScopeWindow::IDC_ROLL), 0);
        EXPECT_EQ(scope.GetCheck(ScopeWindow::IDC_CAPTURE), 0);
        for (int k = 0; k < 2; ++k) {
            clock.Advance(200);
            Alarm(true);
            clock.Advance(300);
            Alarm(false);
        }
        // The loop ends 0.3 s after the second edge, before that capture has its full 0.32 s; this
        // lets it complete.
        clock.Advance(500);
        const auto& caught = scope.AnyTrigger().Captures();
        ASSERT_EQ(caught.size(), 2u) << "re-armed after the first";
        for (const auto& c : caught) {
            EXPECT_FALSE(c.forced);
            const auto at =
                std::find_if(c.samples.begin(), c.samples.end(),
                             [&](const ScopeSample& s) { return s.timeUs == c.triggerUs; });
            ASSERT_NE(at, c.samples.end());
            // The sample before the edge is read below through at - 1, so the trigger may not be
            // the first sample of the window.
            ASSERT_NE(at, c.samples.begin());
            EXPECT_TRUE(at->axes[0].inputs & KV4MX_DI_ALARM) << "the edge is the trigger";
            EXPECT_FALSE((at - 1)->axes[0].inputs & KV4MX_DI_ALARM);
        }
        EXPECT_EQ(t.ComboGetCount(T::IDC_CAPTURES), 2);
        ASSERT_TRUE(scope.ShowsStill()) << "the newest on screen";
        // ShownCapture counts from 0 and the texts count from 1, so the second capture is 1 here
        // and "capture 2 of 2" in the readout.
        EXPECT_EQ(scope.ShownCapture(), 1u);
        EXPECT_THAT(scope.GetItemText(ScopeWindow::IDC_READOUT), HasSubstr("capture 2 of 2"));
        EXPECT_THAT(scope.GetItemText(ScopeWindow::IDC_READOUT), HasSubstr("2 captures kept"));

        pf::Robot::PickComboItem(t, T::IDC_CAPTURES, 0);
        EXPECT_EQ(scope.ShownCapture(), 0u);
        EXPECT_THAT(scope.GetWindowText(), HasSubstr("capture 1 of 2"));
        EXPECT_EQ(scope.GetPlot().Data()->Count(), caught[0].samples.size())
            << "the plot draws the capture picked";
        EXPECT_TRUE(scope.AnyTrigger().Armed()) << "and goes on catching meanwhile";
    });
}

TEST_F(ScopeTriggerTest, ALevelOnSpeedWithHalfTheWindowBeforeItPutsTheTriggerInTheMiddle) {
    WithScope(sim.Driver(), Axes({1, 0, 0}), [&](ScopeWindow& scope) {
        // Half of the 1 s window lies before the trigger, so at least 0.5 s of samples must
        // already be in the buffer when the level is crossed.
        clock.Advance(800);
        // Speed rising through 20 000 PPS, a window of 1 s, 50 % before the trigger.
        Arm(scope, {.channel = 8, .level = "20000", .windowS = "1", .pre = "50"});
        clock.Advance(100);
        ASSERT_EQ(0, sim.Driver().kv4mx_t_move(kSlot, 1, 1000, 50000, 100000, 100000, 100000, 0));
        UntilStill(scope);
        ASSERT_TRUE(scope.ShowsStill());
        const auto& c = scope.AnyTrigger().Captures().back();
        const int64_t before = c.triggerUs - c.samples.front().timeUs;
        const int64_t after = c.samples.back().timeUs - c.triggerUs;
        // The tolerance of 10000 µs is one sample period, since a window can only begin and end on
        // a sample.
        EXPECT_NEAR(double(before), 500000, 10000) << "half the window before the trigger";
        EXPECT_NEAR(double(after), 500000, 10000);
        const auto at = std::find_if(c.samples.begin(), c.samples.end(),
                                     [&](const ScopeSample& s) { return s.timeUs == c.triggerUs; });
        ASSERT_NE(at, c.samples.begin());
        // Speed is sampled, so the trigger falls on the first sample at or above the level; it
        // need not read exactly 20000.
        EXPECT_GE(at->axes[0].speed, 20000);
        EXPECT_LT((at - 1)->axes[0].speed, 20000);
        EXPECT_FALSE(scope.AnyTrigger().Armed()) << "Single: one capture";
        EXPECT_EQ(scope.GetItemText(ScopeWindow::IDC_PAUSE), "Run");
    });
}

TEST_F(ScopeTriggerTest, ForceCapturesAtOnceAndAutoRunsFreeWhenNothingTriggers) {
    WithScope(sim.Driver(), Axes({1, 0, 0}), [&](ScopeWindow& scope) {
        clock.Advance(300);
        // EMG rising: it never comes.
        T& t = Arm(scope, {.channel = 7, .windowS = "0.2", .pre = "0"});
        clock.Advance(300);
        EXPECT_TRUE(scope.AnyTrigger().Captures().empty());
        // Noted before Force is clicked, because the forced trigger is expected exactly one period
        // of 10000 µs after it.
        const int64_t newest = scope.Buffer().Newest().timeUs;
        pf::Robot::Click(t, T::IDC_FORCE);
        clock.Advance(300);
        ASSERT_EQ(scope.AnyTrigger().Captures().size(), 1u);
        const auto& forced = scope.AnyTrigger().Captures().front();
        EXPECT_TRUE(forced.forced);
        EXPECT_THAT(scope.CaptureName(0), HasSubstr("(forced)"));
        EXPECT_EQ(forced.triggerUs, newest + 10000) << "at the next sample";

        // Auto with no condition: a capture of whatever there is, window after window.
        Arm(scope, {.mode = 2, .channel = 0, .windowS = "0.2", .pre = "0"});
        ASSERT_TRUE(scope.Triggering()) << t.Message();
        clock.Advance(1000);
        // One second has room for several windows of 0.2 s; two captures are enough to show that
        // Auto goes on after the first.
        EXPECT_GE(scope.AnyTrigger().Captures().size(), 2u);
        for (const auto& c : scope.AnyTrigger().Captures()) {
            EXPECT_TRUE(c.forced);
        }
    });
}

// Each case spoils one field and leaves the others valid, so the message can only be about that
// field. The last has no channel at all, which Single mode refuses although Auto accepts it.
TEST_F(ScopeTriggerTest, SettingsOutOfRangeAreRefusedWithAMessageAndArmNothing) {
    WithScope(sim.Driver(), Axes({1, 0, 0}), [&](ScopeWindow& scope) {
        struct Case {
            Choice choice;
            const char* says;
        } cases[] = {
            {{.channel = 5, .windowS = "0"}, "Window (s)"},
            {{.channel = 5, .windowS = "abc"}, "Window (s)"},
            {{.channel = 5, .pre = "101"}, "Pre-trigger"},
            {{.channel = 8, .level = "fast"}, "level must be a number"},
            {{.channel = 0}, "Choose a channel"},
        };
        for (const Case& c : cases) {
            T& t = Arm(scope, c.choice);
            EXPECT_FALSE(scope.Triggering()) << c.says;
            EXPECT_THAT(t.Message(), HasSubstr(c.says));
        }
    });
}

// A capture file of an arc opened beside a one-axis window still has its XY view: its two axes
// make the plane, whatever the window beside works on.
TEST_F(ScopeTriggerTest, AnArcOpenedFromItsFileIsShownInTheXyViewBesideAnyWindow) {
    ScratchDisk disk;
    WithScope(sim.Driver(), Axes({1, 2, 0}, true), [&](ScopeWindow& scope) {
        pf::Robot::ClearEdit(scope, ScopeWindow::IDC_FOLDER);
        pf::Robot::Type(scope, ScopeWindow::IDC_FOLDER, disk.Root().string());
        CaptureArc(scope);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(scope.ExportCsv());
        const fs::path csv = scope.LastExport();
        scope.SetTarget(Axes({1, 0, 0}));  // Basic Operation's one axis: no plane
        // Going back to the roll lets go of the frozen arc, so the one-axis target set just before
        // takes effect and the XY button goes off.
        pf::Robot::Click(scope, ScopeWindow::IDC_ROLL);
        EXPECT_FALSE(scope.IsItemEnabled(ScopeWindow::IDC_XY));

        pf::Robot::Click(scope, ScopeWindow::IDC_TRIGGER);
        T& t = scope.TriggerWindow();
        pf::Robot::ClearEdit(t, T::IDC_FILE);
        // The bare file name is enough, because it is looked up in the export folder typed above.
        pf::Robot::Type(t, T::IDC_FILE, csv.filename().string());
        pf::Robot::Click(t, T::IDC_OPEN);
        ASSERT_TRUE(scope.ShowsStill()) << t.Message();
        ASSERT_TRUE(scope.IsItemEnabled(ScopeWindow::IDC_XY));
        ExpectTheArcInTheXyView(scope);
        EXPECT_THAT(scope.GetItemText(ScopeWindow::IDC_READOUT), HasSubstr("X / Y contour error"));

        pf::Robot::Click(scope, ScopeWindow::IDC_PAUSE);  // Run: back to the live axis
        EXPECT_FALSE(scope.ShowsStill());
        EXPECT_FALSE(scope.GetPlot().ShowsXy());
        EXPECT_FALSE(scope.IsItemEnabled(ScopeWindow::IDC_XY));
    });
}

// A round trip through the CSV must lose nothing: samples, measurements and settling are compared
// for exact equality, so the text has to carry enough digits and the mask of every channel.
TEST_F(ScopeTriggerTest, ACaptureExportedAndOpenedAgainHasTheSameSamplesAndMeasurements) {
    ScratchDisk disk;
    WithScope(sim.Driver(), Axes({1, 0, 0}), [&](ScopeWindow& scope) {
        pf::Robot::ClearEdit(scope, ScopeWindow::IDC_FOLDER);
        pf::Robot::Type(scope, ScopeWindow::IDC_FOLDER, disk.Root().string());
        ASSERT_EQ(0, sim.Driver().kv4mx_servo_on(kSlot, 1, 1, 0));
        pf::Robot::Click(scope, ScopeWindow::IDC_CAPTURE);
        clock.Advance(100);
        ASSERT_EQ(0, sim.Driver().kv4mx_s_move(kSlot, 1, 1000, 40000, 200000, 200000, 60000, 0));
        UntilFrozen(scope);
        ASSERT_TRUE(scope.Frozen());
        // Measurements, settling and readout are copied here, since returning to the roll further
        // down replaces them.
        const auto measured = scope.Measurements();
        const auto settled = scope.Settled();
        const std::string readout = scope.GetItemText(ScopeWindow::IDC_READOUT);
        std::vector<ScopeSample> was;
        // Copies the captured samples out of the ring before it moves on; EndSeq itself is not
        // part of the capture.
        for (uint64_t q = scope.Trigger().StartSeq(); q < scope.Trigger().EndSeq(); ++q) {
            was.push_back(scope.Buffer().BySeq(q));
        }
        pf::Robot::Click(scope, ScopeWindow::IDC_EXPORT_CSV);
        const fs::path csv = scope.LastExport();
        std::string error;
        const auto file = CaptureFile::Read(ReadBytes(csv), error);
        ASSERT_TRUE(file) << error;
        for (const char* key : {"trigger at (s)", "settle band (pulses)", "sample period (ms)",
                                "axes", "trigger", "values"}) {
            EXPECT_TRUE(file->About(key)) << key << " is said";
        }

        pf::Robot::Click(scope, ScopeWindow::IDC_ROLL);  // the live traces roll on
        clock.Advance(200);
        pf::Robot::Click(scope, ScopeWindow::IDC_TRIGGER);
        T& t = scope.TriggerWindow();
        pf::Robot::ClearEdit(t, T::IDC_FILE);
        pf::Robot::Type(t, T::IDC_FILE, csv.filename().string());  // in the export folder
        pf::Robot::Click(t, T::IDC_OPEN);
        ASSERT_TRUE(scope.ShowsStill()) << t.Message();
        EXPECT_THAT(scope.GetWindowText(), HasSubstr(csv.filename().string()));
        EXPECT_THAT(scope.GetItemText(ScopeWindow::IDC_READOUT), HasSubstr("Of the file"));
        const ScopeBuffer& is = scope.Still().Buffer();
        ASSERT_EQ(is.Size(), was.size());
        for (size_t i = 0; i < was.size(); ++i) {
            // A file's times start at 0, while the live ones count from the window's clock. A
            // capture that began at 5430000 µs has its second sample at 5440000, which comes back
            // as 10000.
            ASSERT_EQ(is.At(i).timeUs, was[i].timeUs - was[0].timeUs) << i;
            for (int c = 0; c < kScopeChannels; ++c) {
                ASSERT_EQ(ChannelValue(is.At(i).axes[0], ScopeChannel(c)),
                          ChannelValue(was[i].axes[0], ScopeChannel(c)))
                    << i << " " << c;
            }
        }
        const MoveMeasurements &a = measured[0], &b = scope.Still().Measured()[0];
        EXPECT_EQ(b.durationS, a.durationS);
        EXPECT_EQ(b.peakSpeed, a.peakSpeed);
        EXPECT_EQ(b.peakAcceleration, a.peakAcceleration);
        EXPECT_EQ(b.peakDeceleration, a.peakDeceleration);
        EXPECT_EQ(b.finalCommand, a.finalCommand);
        EXPECT_EQ(b.largestFollowingError, a.largestFollowingError);
        EXPECT_EQ(b.finishReason, a.finishReason);
        ASSERT_TRUE(settled[0] && scope.Still().Settled()[0]);
        EXPECT_EQ(scope.Still().Settled()[0]->inpS, settled[0]->inpS);
        EXPECT_EQ(scope.Still().Settled()[0]->bandS, settled[0]->bandS);
        EXPECT_EQ(scope.Still().Settled()[0]->overshoot, settled[0]->overshoot);
        // The readout's measurements, word for word.
        const auto part = [](const std::string& text) { return text.substr(text.find("\nX\n")); };
        // The texts are compared from the heading of axis X onwards, because the lines above it
        // differ on purpose: one names the live slot, the other the file.
        EXPECT_EQ(part(scope.GetItemText(ScopeWindow::IDC_READOUT)), part(readout));

        pf::Robot::ClearEdit(t, T::IDC_FILE);
        pf::Robot::Type(t, T::IDC_FILE, "no-such.csv");
        pf::Robot::Click(t, T::IDC_OPEN);
        EXPECT_THAT(t.Message(), HasSubstr("Cannot read"));
        EXPECT_THAT(scope.GetWindowText(), HasSubstr(csv.filename().string()))
            << "what was on screen stays";
    });
}

TEST_F(ScopeTriggerTest, AReferenceIsDrawnUnderTheCaptureAndTheCursorsReadBothAndTheirDifference) {
    WithScope(sim.Driver(), Axes({1, 0, 0}), [&](ScopeWindow& scope) {
        // The number of live traces is also the index of the first reference trace, because the
        // reference's traces are appended after the live ones in the same order.
        const size_t live = scope.GetPlot().Traces().size();
        pf::Robot::Click(scope, ScopeWindow::IDC_CAPTURE);
        clock.Advance(100);
        ASSERT_EQ(0, sim.Driver().kv4mx_t_move(kSlot, 1, 1000, 20000, 100000, 100000, 10000, 0));
        UntilFrozen(scope);
        pf::Robot::Click(scope, ScopeWindow::IDC_TRIGGER);
        T& t = scope.TriggerWindow();
        pf::Robot::Click(t, T::IDC_SET_REFERENCE);
        ASSERT_TRUE(scope.HasReference()) << t.Message();
        EXPECT_EQ(scope.GetPlot().Traces().size(), 2 * live) << "a second set of traces";
        EXPECT_THAT(scope.GetPlot().Traces()[live].name, HasSubstr("(reference)"));
        EXPECT_NE(scope.GetPlot().Traces()[live].color, scope.GetPlot().Traces()[0].color);

        // The next move goes twice as far: the reference keeps the first.
        pf::Robot::Click(scope, ScopeWindow::IDC_PAUSE);  // Run: wait for the next move
        clock.Advance(100);
        // The distance is relative: starting from 10000, a further 20000 brings the command to
        // 30000, and the cursor's difference to the reference becomes 30000 - 10000 = 20000.
        ASSERT_EQ(0, sim.Driver().kv4mx_t_move(kSlot, 1, 1000, 20000, 100000, 100000, 20000, 0));
        UntilFrozen(scope);
        ASSERT_EQ(scope.GetPlot().Traces().size(), 2 * live);
        // Just inside the end of the view, where the move is over and the command stands still, so
        // the expected values are exact.
        const double end = scope.GetPlot().ViewEnd() - 0.05;
        pf::PlotProbe(scope.GetPlot()).Click(end);
        const std::string readout = scope.GetItemText(ScopeWindow::IDC_READOUT);
        // Near the end the command stands at 30 000, the reference's at 10 000.
        EXPECT_THAT(readout, HasSubstr("X command: A 30000, ref 10000, diff 20000")) << readout;
        const size_t n = scope.GetPlot().Data()->Count();
        // The reference's move was shorter, yet at the last live sample its command must still
        // read 10000, the value it ended on.
        EXPECT_DOUBLE_EQ(scope.GetPlot().Data()->Value(int(live), n - 1), 10000)
            << "the reference's value drawn at the live time";

        pf::Robot::Click(t, T::IDC_CLEAR_REFERENCE);
        EXPECT_FALSE(scope.HasReference());
        EXPECT_EQ(scope.GetPlot().Traces().size(), live);
        EXPECT_THAT(scope.GetItemText(ScopeWindow::IDC_READOUT), Not(HasSubstr("ref ")));
    });
}

TEST_F(ScopeTriggerTest, MachineUnitsShowTheTracesAndCursorsInTheAxissUnitWhenItHasOne) {
    ScratchDisk disk;
    WithScope(sim.Driver(), Axes({1, 0, 0}), [&](ScopeWindow& scope) {
        pf::Robot::ClearEdit(scope, ScopeWindow::IDC_FOLDER);
        pf::Robot::Type(scope, ScopeWindow::IDC_FOLDER, disk.Root().string());
        EXPECT_FALSE(scope.IsItemEnabled(ScopeWindow::IDC_UNITS)) << "no machine profile";
        // The window asks for a unit by slot and axis; no value means that the axis has none. Here
        // 1000 pulses make 1 mm, so 12500 pulses show as 12.500 mm and 20000 PPS as 20.000 mm/s.
        scope.SetUnits([](uint8_t slot, uint16_t axis) -> std::optional<ScopeWindow::AxisUnit> {
            if (slot == kSlot && axis == 1) {
                return ScopeWindow::AxisUnit{"mm", 1000};
            }
            return std::nullopt;
        });
        ASSERT_TRUE(scope.IsItemEnabled(ScopeWindow::IDC_UNITS));
        pf::Robot::Click(scope, ScopeWindow::IDC_CAPTURE);
        clock.Advance(100);
        ASSERT_EQ(0, sim.Driver().kv4mx_t_move(kSlot, 1, 1000, 20000, 100000, 100000, 12500, 0));
        UntilFrozen(scope);
        pf::Robot::Click(scope, ScopeWindow::IDC_UNITS);
        ASSERT_TRUE(scope.MachineUnits());
        EXPECT_EQ(scope.GetPlot().Rows()[0].unit, "mm");
        EXPECT_EQ(scope.GetPlot().Rows()[2].unit, "mm/s");
        const size_t n = scope.GetPlot().Data()->Count();
        // The plot's values are scaled along with the row's unit: 12500 / 1000 = 12.5.
        EXPECT_DOUBLE_EQ(scope.GetPlot().Data()->Value(0, n - 1), 12.5) << "command, in mm";
        pf::PlotProbe(scope.GetPlot()).Click(scope.GetPlot().ViewEnd() - 0.05);
        const std::string readout = scope.GetItemText(ScopeWindow::IDC_READOUT);
        EXPECT_THAT(readout, HasSubstr("X command (mm): A 12.500"));
        // In machine units the final command keeps the raw pulses in brackets, so the figure can
        // still be matched with the driver's counter.
        EXPECT_THAT(readout, HasSubstr("final command: 12.500 mm (12500)\n")) << readout;
        EXPECT_THAT(readout, HasSubstr("peak speed: 20.000 mm/s\n")) << readout;
        EXPECT_THAT(readout, HasSubstr("peak acceleration: 100.000 mm/s\u00b2\n")) << readout;

        pf::Robot::Click(scope, ScopeWindow::IDC_UNITS);  // back to pulses
        EXPECT_EQ(scope.GetPlot().Rows()[0].unit, "pulses");
        // The sample count from before still holds, because switching units changes the scale of
        // the values and not the capture.
        EXPECT_DOUBLE_EQ(scope.GetPlot().Data()->Value(0, n - 1), 12500);
        EXPECT_THAT(scope.GetItemText(ScopeWindow::IDC_READOUT),
                    HasSubstr("final command: 12500\n"));
        ASSERT_TRUE(scope.ExportCsv());
        EXPECT_THAT(ReadBytes(scope.LastExport()), HasSubstr("# values: positions and following "
                                                             "error in pulses"));
    });
}

}  // namespace
}  // namespace pavo
