// The Commissioning window driven as a technician drives it, over the simulated modules in
// virtual time beside a host dialog: the checklist run unattended, a sequence from its
// template file to its verdict, stopping, and the report read back.
#include "commission/CommissionWindow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/InputFile.h"
#include "commission/ResultsDocument.h"
#include "kv4mx/kv4mx_sim.h"
#include "platform/DialogTemplate.h"
#include "platform/testing/Robot.h"
#include "platform/testing/VirtualTime.h"
#include "support/HostDialog.h"
#include "support/ManualClock.h"
#include "support/PromptsRecorder.h"
#include "support/ScratchDisk.h"
#include "support/SimHarness.h"

namespace pavo {
namespace {

using ::testing::HasSubstr;
using W = CommissionWindow;
namespace fs = std::filesystem;

constexpr uint8_t kSlot = 1;
constexpr uint16_t kX = 1;

// One module whose axis X stands well away from its switches and sensors.
constexpr std::string_view kAwayFromHome =
    R"({"modules": [{"slot": 1, "axes": [{"position": 500123}]}]})";

// The modules are scanned and opened once in the constructor, before any window exists, and they
// outlive the window. A test can therefore set a fault or switch the servo on before WithWindow,
// and ask the driver directly while the window runs.
class CommissionWindowTest : public ::testing::Test {
protected:
    CommissionWindowTest() {
        sim.Attach();
        int16_t count = 0;
        sim.Driver().kv4mx_scan(&count, 0);
        sim.Driver().kv4mx_open_all();
    }

    // Opens the window beside a host dialog, on axis X of slot 1, and runs `body` there.
    void WithWindow(const std::function<void(W&)>& body) {
        // The window's clock is virtual time turned from milliseconds to microseconds, so a 10 ms
        // step of RunWhile reaches it as 10000. Time does not pass for a sequence or a checklist
        // unless the test advances the clock.
        W window(sim.Driver(), [] { return int64_t(pf::VirtualTime::NowMs()) * 1000; });
        window.SetTarget(WorkTarget::OfAxes("Test", kSlot, {kX, 0, 0}));
        HostDialog host;
        // The body waits until the host's DoModal runs it. It may hold `window`, `body` and the
        // fixture by reference because DoModal returns before any of them goes out of scope.
        pf::RunInNextModal([&](pf::Dialog& h) {
            ASSERT_TRUE(window.Open());
            body(window);
            h.EndDialog(pf::IDOK);
        });
        host.DoModal();
    }
    // Runs the clock in steps of 10 ms while `busy` holds, for at most `limitMs`.
    void RunWhile(const std::function<bool()>& busy, uint64_t limitMs = 600000) {
        // `busy` is asked before each step, so nothing advances if it is already false. Reaching
        // the limit is not reported as a failure; callers check afterwards that what they waited
        // for has happened. With a limit of 150 the clock moves at most 15 times.
        for (uint64_t t = 0; t < limitMs && busy(); t += 10) {
            clock.Advance(10);
        }
    }
    // The machine profile: axis X of slot 1 in `unit`, with its travel.
    void WriteProfile(const std::string& unit, double perUnit, double lo, double hi) {
        const fs::path folder = disk.Root() / "System_Disk/TARSIL/System";
        fs::create_directories(folder);
        // `lo` and `hi` are written in `unit`, not in pulses. The tests that need a profile write
        // it before they open the window.
        std::ofstream(folder / "KV4MX_Machine.json") << Json{
            {"axes",
             {{{"slot", 1},
               {"axis", "X"},
               {"name", "table"},
               {"unit", unit},
               {"pulses_per_unit", perUnit},
               {"travel", {lo, hi}}}}}}.dump();
    }
    // The verdict fields have consecutive ids, so step 3 is read from IDC_STEP_FIRST + 3. This
    // function shares its name with the Verdict type; a name before :: is looked up among types
    // and namespaces only, so Verdict::Pass still means the type inside these tests.
    std::string Verdict(W& w, int step) { return w.GetItemText(W::IDC_STEP_FIRST + step); }

    // Members are built in this order and destroyed in reverse, so the clock is there before the
    // simulated modules and outlasts them.
    ManualClock clock;
    SimHarness sim{kAwayFromHome};
    PromptsRecorder prompts;
    ScratchDisk disk;
};

TEST_F(CommissionWindowTest, TheWholeChecklistPassesUnattendedOnAHealthySimulatedMachine) {
    WithWindow([&](W& w) {
        EXPECT_EQ(w.GetWindowText(), "Commissioning");
        EXPECT_TRUE(w.IsItemEnabled(W::IDC_TRIP)) << "the driver has a simulated machine";
        // With this box ticked the window works the simulated switches itself, which is why the
        // steps pass below although the test never trips one.
        EXPECT_EQ(w.GetCheck(W::IDC_TRIP), 1);
        EXPECT_EQ(w.ComboGetLBText(W::IDC_AXIS, w.ComboGetCurSel(W::IDC_AXIS)), "Slot 1: X");
        EXPECT_EQ(w.GetItemProgress(W::IDC_CHECKLIST_BAR), 0);
        pf::Robot::Click(w, W::IDC_START);
        ASSERT_TRUE(w.ChecklistRunning());
        EXPECT_EQ(w.GetItemText(W::IDC_PROMPT), "LIMIT-: trip LIMIT- now");
        EXPECT_FALSE(w.IsItemEnabled(W::IDC_RUN)) << "one thing moves the axis at a time";
        // The default limit allows ten minutes of virtual time; the assertion after it tells a
        // finished list from one that ran out of time.
        RunWhile([&] { return w.ChecklistRunning(); });
        ASSERT_FALSE(w.ChecklistRunning());
        for (int i = 0; i < AxisChecklist::kSteps; ++i) {
            EXPECT_EQ(Verdict(w, i), "pass")
                << AxisChecklist::StepName(i) << ": " << w.ChecklistResults().at(i).diagnosis;
        }
        // This is an assertion rather than an expectation because index 9, the last step, is read
        // next.
        ASSERT_EQ(w.ChecklistResults().size(), 10u);
        EXPECT_EQ(w.ChecklistResults()[9].step, "Direction and encoder");
        // One encoder count for each pulse on the way back: the simulated encoder agrees with the
        // command in both size and direction.
        EXPECT_DOUBLE_EQ(w.ChecklistResults()[9].measured.at("counts_per_pulse_back"), 1.0);
        EXPECT_THAT(w.StatusText(), HasSubstr("10 of 10 steps passed"));
        EXPECT_EQ(w.GetItemProgress(W::IDC_CHECKLIST_BAR), pf::kProgressFull);
        uint16_t actuated = 0, released = 0;
        sim.Driver().kv4mx_sim_get_actuated(kSlot, kX, &actuated, &released);
        EXPECT_EQ(actuated, 0) << "the window's hand is off every sensor";
    });
    // Unattended also means that no message had to be answered. The check stands after WithWindow,
    // so it covers closing the window as well.
    EXPECT_TRUE(prompts.Messages().empty());
}

TEST_F(CommissionWindowTest, SwappedLimitSwitchesAreNamedAndASkippedStepStaysSkipped) {
    // The fault is set before the window opens, so the first step already meets the crossed
    // switches: each switch acts on the other's input, and both limit steps fail.
    ASSERT_EQ(0, sim.Driver().kv4mx_sim_set_fault(kSlot, kX, KV4MX_SIM_FAULT_LIMITS_SWAPPED, 1));
    WithWindow([&](W& w) {
        pf::Robot::Click(w, W::IDC_START);
        // Waits for the third step, index 2, to become current. A failed step does not end the
        // list, so both limit steps are judged by then.
        RunWhile([&] { return w.ChecklistRunning() && w.Checklist()->Current() < 2; });
        EXPECT_EQ(Verdict(w, 0), "fail");
        EXPECT_EQ(Verdict(w, 1), "fail");
        EXPECT_EQ(w.ChecklistResults()[0].diagnosis, "LIMIT- switch acts on the LIMIT+ input");
        EXPECT_EQ(w.ChecklistResults()[1].diagnosis, "LIMIT+ switch acts on the LIMIT- input");
        // Skip the near-home step, and stop the list at the home step.
        ASSERT_EQ(w.Checklist()->Current(), 2);
        pf::Robot::Click(w, W::IDC_SKIP);
        EXPECT_EQ(Verdict(w, 2), "skipped");
        // A short run of at most 150 ms, which ends early if the home step leaves the running
        // state. The step must still be under way when Stop is clicked, or there would be nothing
        // to mark as stopped.
        RunWhile([&] { return w.Checklist()->Current() == 3 && Verdict(w, 3) == "running"; }, 150);
        pf::Robot::Click(w, W::IDC_STOP);
        EXPECT_FALSE(w.ChecklistRunning());
        EXPECT_EQ(Verdict(w, 3), "stopped");
        EXPECT_EQ(Verdict(w, 4), "not run");
        // Two failed, one skipped and one stopped make four results; steps that never began add
        // none.
        EXPECT_EQ(w.ChecklistResults().size(), 4u) << "the steps that ran";
        // Each of the ten steps is worth 100 on the bar once it is done, whatever its verdict.
        EXPECT_EQ(w.GetItemProgress(W::IDC_CHECKLIST_BAR), 300)
            << "two failed and one skipped of ten; the stopped one is not done";
        EXPECT_TRUE(w.IsItemEnabled(W::IDC_START));
        EXPECT_FALSE(w.IsItemEnabled(W::IDC_SKIP));
    });
}

TEST_F(CommissionWindowTest, ADirectionMoveLeavingTheMachinesTravelIsRefusedBeforeAnythingMoves) {
    WriteProfile("mm", 1000, -2, 2);  // +-2000 pulses about the command counter's 0
    WithWindow([&](W& w) {
        EXPECT_EQ(w.GetItemText(W::IDC_DISTANCE_LABEL), "Move (mm)");
        EXPECT_EQ(w.GetItemText(W::IDC_DISTANCE), "1") << "1000 pulses shown in mm";
        // The field already holds 1, so it is emptied first for the distance to read 2.5 alone. At
        // 1000 pulses a mm that is 2500 pulses, beyond the 2000 the travel allows.
        pf::Robot::ClearEdit(w, W::IDC_DISTANCE);
        pf::Robot::Type(w, W::IDC_DISTANCE, "2.5");
        // Every input step skipped at once, then the servo step passes on its own.
        pf::Robot::Click(w, W::IDC_START);
        int32_t before = 0;
        // The counter is read before the direction step can run, so comparing it at the end shows
        // whether that step sent any pulses.
        sim.Driver().kv4mx_get_cmdcounter(kSlot, kX, &before);
        // Each click ends one input step and brings up the next, and the clock is not advanced
        // between them. The test for a running checklist keeps the loop from going on if the list
        // ends early.
        while (w.ChecklistRunning() && w.Checklist()->Current() < AxisChecklist::kServo) {
            pf::Robot::Click(w, W::IDC_SKIP);
        }
        RunWhile([&] { return w.ChecklistRunning(); });
        EXPECT_EQ(Verdict(w, AxisChecklist::kServo), "pass");
        EXPECT_EQ(Verdict(w, AxisChecklist::kDirection), "fail");
        // Direction is the last step, so its result is the last one held.
        const ChecklistStep& direction = w.ChecklistResults().back();
        EXPECT_EQ(direction.measured.at("distance"), "2.500 mm");
        EXPECT_THAT(w.GetItemText(W::IDC_DIAGNOSIS), HasSubstr("travel"));
        int32_t after = 0;
        sim.Driver().kv4mx_get_cmdcounter(kSlot, kX, &after);
        // Equal counters show that the refusal came before the move, not partway through it.
        EXPECT_EQ(after, before) << "nothing moved";
    });
}

// Saves the kind's template beside the disk, lets `edit` change its JSON, and loads it again
// through the window's path field.
void LoadEdited(W& w, const fs::path& file, const std::function<void(Json&)>& edit) {
    // The kind has to be chosen before Save, because the file written is the template of the kind
    // selected.
    pf::Robot::PickComboItem(w, W::IDC_KIND, 0);  // Reversing A <-> B
    pf::Robot::Type(w, W::IDC_SEQ_PATH, file.string());
    pf::Robot::Click(w, W::IDC_SAVE);
    ASSERT_TRUE(fs::exists(file)) << w.StatusText();
    Json j = Json::parse(InputFile::Read(file.string()));
    EXPECT_EQ(j.at("kind"), "reversing");
    edit(j);
    // The stream is a temporary that closes at the end of this statement, so the Load click below
    // reads a complete file.
    std::ofstream(file) << j.dump(2);
    pf::Robot::Click(w, W::IDC_LOAD);
}

TEST_F(CommissionWindowTest, AReversingSequenceFromAnEditedTemplateRunsToItsVerdict) {
    WriteProfile("pulses", 1, -1000000, 1000000);
    // The sequence is run here without the checklist before it, so the test has to switch the
    // servo on itself.
    ASSERT_EQ(0, sim.Driver().kv4mx_servo_on(kSlot, kX, 1, 1));
    WithWindow([&](W& w) {
        LoadEdited(w, disk.Root() / "reversing.json", [](Json& j) {
            j["cycles"] = 3;
            j["b"] = 4000;
        });
        // Both edited values are checked before the run, so a file that failed to load shows up
        // here and not as a strange verdict later.
        EXPECT_EQ(w.Spec().cycles, 3) << w.StatusText();
        EXPECT_EQ(w.Spec().b, 4000);
        EXPECT_EQ(w.GetItemProgress(W::IDC_SEQ_BAR), 0) << "before a run";
        pf::Robot::Click(w, W::IDC_RUN);
        ASSERT_TRUE(w.SequenceRunning()) << w.StatusText();
        EXPECT_FALSE(w.IsItemEnabled(W::IDC_START));
        // The progress text need not mention a cycle as soon as Run is clicked, so up to 5 seconds
        // are allowed for the first one to appear.
        RunWhile(
            [&] { return w.GetItemText(W::IDC_SEQ_PROGRESS).find("cycle") == std::string::npos; },
            5000);
        EXPECT_THAT(w.GetItemText(W::IDC_SEQ_PROGRESS), HasSubstr("cycle 1 of 3"));
        EXPECT_THAT(w.GetItemText(W::IDC_SEQ_PROGRESS), HasSubstr(" s left"));
        // The bar climbs cycle by cycle and never falls back while the sequence runs.
        std::vector<int> shown;
        // The waiting condition doubles as a sampler: it reads the bar before each 10 ms step and
        // keeps a value only when it differs from the last one kept. It returns before reading
        // once the sequence has ended, so the full bar shown at the pass is not mixed in with the
        // values seen during the run.
        RunWhile([&] {
            if (!w.SequenceRunning()) {
                return false;
            }
            const int bar = w.GetItemProgress(W::IDC_SEQ_BAR);
            if (shown.empty() || shown.back() != bar) {
                shown.push_back(bar);
            }
            return true;
        });
        EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << ::testing::PrintToString(shown);
        // A bar that stayed at 0 until the end would also count as sorted, so at least one value
        // strictly between empty and full is required.
        EXPECT_THAT(shown, ::testing::Contains(::testing::AllOf(::testing::Gt(0),
                                                                ::testing::Lt(pf::kProgressFull))))
            << "part done shown while it runs: " << ::testing::PrintToString(shown);
        ASSERT_EQ(w.SequenceResults().size(), 1u);
        const SequenceResult& r = w.SequenceResults()[0];
        EXPECT_EQ(r.verdict, Verdict::Pass) << r.diagnosis;
        EXPECT_EQ(r.spec.slot, kSlot) << "run on the axis chosen";
        EXPECT_EQ(w.GetItemText(W::IDC_SEQ_VERDICT), "Verdict: pass");
        EXPECT_EQ(w.GetItemProgress(W::IDC_SEQ_BAR), pf::kProgressFull) << "full at its pass";
        EXPECT_TRUE(w.IsItemEnabled(W::IDC_RUN));
    });
}

TEST_F(CommissionWindowTest, ABadTemplateIsNamedAndTheSequenceHeldStaysAsItWas) {
    WithWindow([&](W& w) {
        // Text stands where a number belongs, so loading must refuse the file and name the field
        // in the status line.
        LoadEdited(w, disk.Root() / "bad.json", [](Json& j) { j["cycles"] = "many"; });
        EXPECT_THAT(w.StatusText(), HasSubstr("cycles"));
        // The sequence held still has the template's own count, so the refused file left it
        // unchanged.
        EXPECT_EQ(w.Spec().cycles, SequenceSpec::Template(SequenceKind::Reversing).cycles);
    });
}

TEST_F(CommissionWindowTest, StopAllEndsARunningSequenceAndItsAxisComesToRest) {
    WriteProfile("pulses", 1, -1000000, 1000000);
    ASSERT_EQ(0, sim.Driver().kv4mx_servo_on(kSlot, kX, 1, 1));
    WithWindow([&](W& w) {
        pf::Robot::Click(w, W::IDC_RUN);  // the template: ten cycles of 20 000 pulses
        ASSERT_TRUE(w.SequenceRunning()) << w.StatusText();
        int32_t speed = 0;
        // The loop ends when the speed is no longer 0 or when the driver refuses the call; the
        // assertion below accepts only the first.
        RunWhile([&] { return sim.Driver().kv4mx_get_speed(kSlot, kX, &speed) == 0 && speed == 0; },
                 5000);
        ASSERT_NE(speed, 0) << "the axis moves";
        // Stopping after some progress matters: with the bar still at 0, a bar reset by the stop
        // could not be told from one left alone.
        RunWhile([&] { return w.GetItemProgress(W::IDC_SEQ_BAR) == 0; }, 20000);
        const int before = w.GetItemProgress(W::IDC_SEQ_BAR);
        ASSERT_GT(before, 0) << "a cycle done";
        pf::Robot::Click(w, W::IDC_STOP_ALL);
        // The clock has to go on after the click, since the sequence may need further polls before
        // it reports itself stopped.
        RunWhile([&] { return w.SequenceRunning(); }, 5000);
        ASSERT_FALSE(w.SequenceRunning());
        EXPECT_EQ(w.SequenceResults().back().verdict, Verdict::Stopped);
        EXPECT_EQ(w.GetItemProgress(W::IDC_SEQ_BAR), before) << "left where it stopped";
        EXPECT_LT(before, pf::kProgressFull);
        clock.Advance(100);
        // `speed` still holds the nonzero value asserted above, so a 0 here can only come from
        // this read.
        sim.Driver().kv4mx_get_speed(kSlot, kX, &speed);
        EXPECT_EQ(speed, 0);
        EXPECT_EQ(w.GetItemText(W::IDC_SEQ_VERDICT), "Verdict: stopped");
    });
}

TEST_F(CommissionWindowTest, TheReportWrittenIsReadBackAsTheResultsTheWindowHolds) {
    WriteProfile("pulses", 1, -1000000, 1000000);
    // The checklist switches the servo on for the sequence after it.
    WithWindow([&](W& w) {
        // With neither a checklist nor a sequence run, Write must say so in the status line.
        pf::Robot::Click(w, W::IDC_WRITE);
        EXPECT_THAT(w.StatusText(), HasSubstr("Nothing to report"));
        pf::Robot::Click(w, W::IDC_START);
        RunWhile([&] { return w.ChecklistRunning(); });
        LoadEdited(w, disk.Root() / "short.json", [](Json& j) { j["cycles"] = 2; });
        pf::Robot::Click(w, W::IDC_RUN);
        RunWhile([&] { return w.SequenceRunning(); });
        pf::Robot::Type(w, W::IDC_TECHNICIAN, "A. Fitter");
        pf::Robot::Type(w, W::IDC_REMARKS, "line 3");
        pf::Robot::ClearEdit(w, W::IDC_FOLDER);
        // The test does not create the out folder, so writing the report has to work without that
        // help.
        pf::Robot::Type(w, W::IDC_FOLDER, (disk.Root() / "out").string());
        pf::Robot::Click(w, W::IDC_WRITE);
        // An empty path means that no report was written, so the test stops before it tries to
        // read one.
        ASSERT_FALSE(w.LastJson().empty()) << w.StatusText();
        const Json doc = ResultsDocument::Read(InputFile::Read(w.LastJson()), w.LastJson());
        EXPECT_EQ(doc.at("technician"), "A. Fitter");
        EXPECT_EQ(doc.at("remarks"), "line 3");
        // Equal sizes are asserted first because the loop indexes both lists together.
        ASSERT_EQ(doc.at("checklist").size(), w.ChecklistResults().size());
        for (size_t i = 0; i < w.ChecklistResults().size(); ++i) {
            // Each entry is compared as a whole JSON value, so its verdict, diagnosis and
            // measurements must all survive being written and read back.
            EXPECT_EQ(doc["checklist"][i], w.ChecklistResults()[i].ToJson()) << i;
        }
        ASSERT_EQ(doc.at("sequences").size(), 1u);
        EXPECT_EQ(doc["sequences"][0], w.SequenceResults()[0].ToJson());
        EXPECT_EQ(ResultsDocument::Passed(doc), true);
        const std::string html = InputFile::Read(w.LastHtml());
        EXPECT_THAT(html, HasSubstr("<h2>Checklist</h2>"));
        EXPECT_THAT(html, HasSubstr("Direction and encoder"));
    });
}

}  // namespace
}  // namespace pavo
