// The Commissioning window driven as a technician drives it, over the simulated modules in
// virtual time beside a host dialog: the checklist run unattended, a sequence from its
// template file to its verdict, stopping, and the report read back.
#include "commission/CommissionWindow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/InputFile.h"
#include "commission/ResultsDocument.h"
#include "kv4mx/kv4mx_sim.h"
#include "platform/DialogTemplate.h"
#include "platform/testing/Robot.h"
#include "platform/testing/VirtualTime.h"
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

constexpr std::string_view kHost = R"({"id": 906, "caption": "Host", "size": [100, 40],
  "controls": [{"kind": "button", "id": 1, "text": "OK", "rect": [10, 10, 40, 14]}]})";

class Host : public pf::Dialog {
public:
    Host() : pf::Dialog(pf::ParseDialogTemplate(kHost, "host")) {}
};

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
        W window(sim.Driver(), [] { return int64_t(pf::VirtualTime::NowMs()) * 1000; });
        window.SetTarget(WorkTarget::OfAxes("Test", kSlot, {kX, 0, 0}));
        Host host;
        pf::RunInNextModal([&](pf::Dialog& h) {
            ASSERT_TRUE(window.Open());
            body(window);
            h.EndDialog(pf::IDOK);
        });
        host.DoModal();
    }
    // Runs the clock in steps of 10 ms while `busy` holds, for at most `limitMs`.
    void RunWhile(const std::function<bool()>& busy, uint64_t limitMs = 600000) {
        for (uint64_t t = 0; t < limitMs && busy(); t += 10) {
            clock.Advance(10);
        }
    }
    std::string Verdict(W& w, int step) { return w.GetItemText(W::IDC_STEP_FIRST + step); }

    ManualClock clock;
    SimHarness sim{kAwayFromHome};
    PromptsRecorder prompts;
    ScratchDisk disk;
};

TEST_F(CommissionWindowTest, TheWholeChecklistPassesUnattendedOnAHealthySimulatedMachine) {
    WithWindow([&](W& w) {
        EXPECT_EQ(w.GetWindowText(), "Commissioning");
        EXPECT_TRUE(w.IsItemEnabled(W::IDC_TRIP)) << "the driver has a simulated machine";
        EXPECT_EQ(w.GetCheck(W::IDC_TRIP), 1);
        EXPECT_EQ(w.ComboGetLBText(W::IDC_AXIS, w.ComboGetCurSel(W::IDC_AXIS)), "Slot 1: X");
        pf::Robot::Click(w, W::IDC_START);
        ASSERT_TRUE(w.ChecklistRunning());
        EXPECT_EQ(w.GetItemText(W::IDC_PROMPT), "LIMIT-: trip LIMIT- now");
        EXPECT_FALSE(w.IsItemEnabled(W::IDC_RUN)) << "one thing moves the axis at a time";
        RunWhile([&] { return w.ChecklistRunning(); });
        ASSERT_FALSE(w.ChecklistRunning());
        for (int i = 0; i < AxisChecklist::kSteps; ++i) {
            EXPECT_EQ(Verdict(w, i), "pass")
                << AxisChecklist::StepName(i) << ": " << w.ChecklistResults().at(i).diagnosis;
        }
        ASSERT_EQ(w.ChecklistResults().size(), 10u);
        EXPECT_EQ(w.ChecklistResults()[9].step, "Direction and encoder");
        EXPECT_DOUBLE_EQ(w.ChecklistResults()[9].measured.at("counts_per_pulse_back"), 1.0);
        EXPECT_THAT(w.StatusText(), HasSubstr("10 of 10 steps passed"));
        uint16_t actuated = 0, released = 0;
        sim.Driver().kv4mx_sim_get_actuated(kSlot, kX, &actuated, &released);
        EXPECT_EQ(actuated, 0) << "the window's hand is off every sensor";
    });
    EXPECT_TRUE(prompts.Messages().empty());
}

TEST_F(CommissionWindowTest, SwappedLimitSwitchesAreNamedAndASkippedStepStaysSkipped) {
    ASSERT_EQ(0, sim.Driver().kv4mx_sim_set_fault(kSlot, kX, KV4MX_SIM_FAULT_LIMITS_SWAPPED, 1));
    WithWindow([&](W& w) {
        pf::Robot::Click(w, W::IDC_START);
        RunWhile([&] { return w.ChecklistRunning() && w.Checklist()->Current() < 2; });
        EXPECT_EQ(Verdict(w, 0), "fail");
        EXPECT_EQ(Verdict(w, 1), "fail");
        EXPECT_EQ(w.ChecklistResults()[0].diagnosis, "LIMIT- switch acts on the LIMIT+ input");
        EXPECT_EQ(w.ChecklistResults()[1].diagnosis, "LIMIT+ switch acts on the LIMIT- input");
        // Skip the near-home step, and stop the list at the home step.
        ASSERT_EQ(w.Checklist()->Current(), 2);
        pf::Robot::Click(w, W::IDC_SKIP);
        EXPECT_EQ(Verdict(w, 2), "skipped");
        RunWhile([&] { return w.Checklist()->Current() == 3 && Verdict(w, 3) == "running"; }, 150);
        pf::Robot::Click(w, W::IDC_STOP);
        EXPECT_FALSE(w.ChecklistRunning());
        EXPECT_EQ(Verdict(w, 3), "stopped");
        EXPECT_EQ(Verdict(w, 4), "not run");
        EXPECT_EQ(w.ChecklistResults().size(), 4u) << "the steps that ran";
        EXPECT_TRUE(w.IsItemEnabled(W::IDC_START));
        EXPECT_FALSE(w.IsItemEnabled(W::IDC_SKIP));
    });
}

TEST_F(CommissionWindowTest, ADirectionMoveLeavingTheMachinesTravelIsRefusedBeforeAnythingMoves) {
    // Travel of +-2 mm at 1000 pulses per mm around the command counter at 0.
    ASSERT_TRUE(fs::create_directories(disk.Root() / "System_Disk/TARSIL/System") ||
                fs::exists(disk.Root() / "System_Disk/TARSIL/System"));
    std::ofstream(disk.Root() / "System_Disk/TARSIL/System/KV4MX_Machine.json")
        << R"({"axes": [{"slot": 1, "axis": "X", "name": "table", "unit": "mm",
               "pulses_per_unit": 1000, "travel": [-2, 2]}]})";
    WithWindow([&](W& w) {
        EXPECT_EQ(w.GetItemText(W::IDC_DISTANCE_LABEL), "Move (mm)");
        EXPECT_EQ(w.GetItemText(W::IDC_DISTANCE), "1") << "1000 pulses shown in mm";
        pf::Robot::ClearEdit(w, W::IDC_DISTANCE);
        pf::Robot::Type(w, W::IDC_DISTANCE, "2.5");
        // Every input step skipped at once, then the servo step passes on its own.
        pf::Robot::Click(w, W::IDC_START);
        int32_t before = 0;
        sim.Driver().kv4mx_get_cmdcounter(kSlot, kX, &before);
        while (w.ChecklistRunning() && w.Checklist()->Current() < AxisChecklist::kServo) {
            pf::Robot::Click(w, W::IDC_SKIP);
        }
        RunWhile([&] { return w.ChecklistRunning(); });
        EXPECT_EQ(Verdict(w, AxisChecklist::kServo), "pass");
        EXPECT_EQ(Verdict(w, AxisChecklist::kDirection), "fail");
        const ChecklistStep& direction = w.ChecklistResults().back();
        EXPECT_EQ(direction.measured.at("distance"), "2.500 mm");
        EXPECT_THAT(w.GetItemText(W::IDC_DIAGNOSIS), HasSubstr("travel"));
        int32_t after = 0;
        sim.Driver().kv4mx_get_cmdcounter(kSlot, kX, &after);
        EXPECT_EQ(after, before) << "nothing moved";
    });
}

}  // namespace
}  // namespace pavo
