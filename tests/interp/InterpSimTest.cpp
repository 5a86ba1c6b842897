// End to end: the window over the in-process simulator, whose clock follows virtual time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/MainDialog.h"
#include "core/PavoApp.h"
#include "interp/InterpDialog.h"
#include "platform/testing/Robot.h"
#include "platform/testing/VirtualTime.h"
#include "support/PromptsRecorder.h"
#include "support/SimHarness.h"

namespace pavo::test {
namespace {

using D = InterpDialog;
using Strings = std::vector<std::string>;

// Clicks through interpolated moves in the window and compares what it shows at the end with the
// simulator's own command counters. SetUp opens the driver, registers the main dialog and switches
// the servos on; Run then opens the window modally and hands it to the test body. The body fills
// in the fields, clicks Move and lets TickUntilDone push the clock, since positions and the end of
// a move reach the window through its status timer.
class InterpSim : public ::testing::Test {
protected:
    void SetUp() override {
        pf::VirtualTime::Enable(true);
        sim.Attach();
        // A failure here leaves app and main empty. gtest then skips the test body but still runs
        // TearDown, where resetting an empty pointer does nothing.
        ASSERT_EQ(sim.Driver().kv4mx_open_all(), 0);
        app = std::make_unique<PavoApp>(sim.Driver(), nullptr);
        main = std::make_unique<MainDialog>(2, sim.Driver(), nullptr);
        app->SetMainWnd(main.get());
        // The servos of slot 1 on, as a technician would have them before moving.
        for (uint16_t axis : kAxisMaskTable)
            sim.Driver().kv4mx_servo_on(1, axis, 1, 1);
    }
    void TearDown() override {
        dlg.reset();
        main.reset();
        app.reset();
        sim.Driver().kv4mx_close_all();
        pf::VirtualTime::Enable(false);
    }

    // The body runs inside DoModal, so it has to be registered before the dialog starts. A failed
    // ASSERT in the body returns from the body alone; EndDialog still follows and the modal run
    // ends.
    void Run(const std::function<void(D&)>& act) {
        dlg = std::make_unique<D>(1);
        pf::RunInNextModal([&](pf::Dialog&) {
            act(*dlg);
            dlg->EndDialog(pf::IDCANCEL);
        });
        dlg->DoModal();
    }

    // Ticks until the window sees the move end; false when it does not within `limitMs`.
    static bool TickUntilDone(D& d, uint64_t limitMs) {
        // The limit counts simulated milliseconds, so 60000 costs at most 60000 / kStatusTimerMs
        // ticks, rounded up.
        for (uint64_t t = 0; t < limitMs && d.m_Interp.moving == 1; t += D::kStatusTimerMs)
            pf::VirtualTime::Advance(D::kStatusTimerMs);
        // A move that never started also has moving at 0 and gives true at once, so assert the
        // result of the Move click before calling this.
        return d.m_Interp.moving == 0;
    }

    // Asks the driver directly, past the window. The axis is a mask bit, not a list position: X is
    // 1, Y is 2, Z is 4 and U is 8.
    int32_t Counter(uint16_t axis) {
        int32_t value = 0;
        sim.Driver().kv4mx_get_cmdcounter(1, axis, &value);
        return value;
    }

    Strings Panes() const {
        return {dlg->m_StatusBar.GetPaneText(0), dlg->m_StatusBar.GetPaneText(1),
                dlg->m_StatusBar.GetPaneText(2)};
    }

    SimHarness sim;
    PromptsRecorder prompts;
    std::unique_ptr<PavoApp> app;
    std::unique_ptr<MainDialog> main;
    std::unique_ptr<D> dlg;
};

// Seen from the origin, the finish is twice the centre and so lies straight across the circle.
TEST_F(InterpSim, CircularMoveEndsOnItsFinishPoint) {
    Run([&](D& d) {
        pf::Robot::PickComboItem(d, D::IDC_MAIN_AXIS, 1);    // X
        pf::Robot::PickComboItem(d, D::IDC_SECOND_AXIS, 1);  // Y
        pf::Robot::Click(d, D::IDC_CIRCULAR);
        pf::Robot::Click(d, D::IDC_CCW);
        // A half circle about (30000, 40000): radius 50000, ending at (60000, 80000).
        d.SetItemText(D::IDC_CP1, "30000");
        d.SetItemText(D::IDC_CP2, "40000");
        d.SetItemText(D::IDC_FP1, "60000");
        d.SetItemText(D::IDC_FP2, "80000");
        d.SetItemText(D::IDC_V, "100000");
        pf::Robot::Click(d, D::IDC_INTERP_MOVE);
        ASSERT_EQ(d.m_LastResult, 0) << Panes()[1] << " " << Panes()[2];
        ASSERT_EQ(d.m_Interp.moving, 1);
        EXPECT_FALSE(d.IsItemEnabled(D::IDC_INTERP_MOVE));

        pf::VirtualTime::Advance(D::kStatusTimerMs);
        // Under way: both columns move, the main axis has left its start.
        EXPECT_NE(d.GetItemText(D::IDC_SPEED1), "0");
        EXPECT_NE(d.GetItemText(D::IDC_LOGIC1), "0");

        ASSERT_TRUE(TickUntilDone(d, 60000));
        EXPECT_EQ(Counter(1), 60000);
        EXPECT_EQ(Counter(2), 80000);
        EXPECT_EQ(d.GetItemText(D::IDC_LOGIC1), "60000");
        EXPECT_EQ(d.GetItemText(D::IDC_LOGIC2), "80000");
        EXPECT_EQ(d.GetItemText(D::IDC_SPEED1), "0");
        EXPECT_EQ(Panes(), (Strings{"Error Code: 0", "kv4mx_motion_done()",
                                    "DRIVE_FINISH_OUTPUT_FIXED_PULSE"}));
        EXPECT_TRUE(d.IsItemEnabled(D::IDC_INTERP_MOVE));
    });
}

TEST_F(InterpSim, ThreeAxisLinearMoveEndsOnItsThreeFinishPoints) {
    Run([&](D& d) {
        pf::Robot::Click(d, D::IDC_LINEAR3D);
        pf::Robot::PickComboItem(d, D::IDC_MAIN_AXIS, 3);    // Z
        // Item 0 is no axis, and the lists leave out axes already taken. With Z as main the second
        // list offers X, Y, U, so item 1 is X; the third then offers Y, U, so item 2 is U.
        pf::Robot::PickComboItem(d, D::IDC_SECOND_AXIS, 1);  // X
        pf::Robot::PickComboItem(d, D::IDC_THIRD_AXIS, 2);   // U
        ASSERT_EQ(d.m_Interp.thirdAxis, 8);
        pf::Robot::Click(d, D::IDC_SCURVE);
        // Finish points belong to the columns, not to fixed axes: the first goes to the main axis,
        // here Z, then X and U as picked.
        d.SetItemText(D::IDC_FP1, "-30000");
        d.SetItemText(D::IDC_FP2, "45000");
        d.SetItemText(D::IDC_FP3, "12345");
        pf::Robot::Click(d, D::IDC_INTERP_MOVE);
        ASSERT_EQ(d.m_LastResult, 0) << Panes()[1] << " " << Panes()[2];

        ASSERT_TRUE(TickUntilDone(d, 60000));
        EXPECT_EQ(Counter(4), -30000);
        EXPECT_EQ(Counter(1), 45000);
        EXPECT_EQ(Counter(8), 12345);
        EXPECT_EQ(d.GetItemText(D::IDC_LOGIC1), "-30000");
        EXPECT_EQ(d.GetItemText(D::IDC_LOGIC2), "45000");
        EXPECT_EQ(d.GetItemText(D::IDC_LOGIC3), "12345");
        EXPECT_TRUE(d.IsItemEnabled(D::IDC_INTERP_MOVE));
    });
}

TEST_F(InterpSim, StoppedMoveIsReportedByTheTimer) {
    Run([&](D& d) {
        pf::Robot::PickComboItem(d, D::IDC_MAIN_AXIS, 1);
        pf::Robot::PickComboItem(d, D::IDC_SECOND_AXIS, 1);
        d.SetItemText(D::IDC_FP1, "2000000");
        d.SetItemText(D::IDC_FP2, "2000000");
        pf::Robot::Click(d, D::IDC_INTERP_MOVE);
        ASSERT_EQ(d.m_LastResult, 0) << Panes()[1] << " " << Panes()[2];
        pf::VirtualTime::Advance(1000);
        pf::Robot::Click(d, D::IDC_STOP);
        // This is the result of the stop command itself; the end of the move is still to be found
        // by the timer.
        EXPECT_EQ(d.m_LastResult, 0);
        ASSERT_TRUE(TickUntilDone(d, 60000));
        EXPECT_EQ(Panes()[2], "DRIVE_FINISH_WITH_STOP_COMMAND");
        EXPECT_LT(Counter(1), 2000000);
        // Clear puts the counters of both axes back to zero; the next tick shows it.
        pf::Robot::Click(d, D::IDC_CLEAR);
        pf::VirtualTime::Advance(D::kStatusTimerMs);
        EXPECT_EQ(d.GetItemText(D::IDC_LOGIC1), "0");
        EXPECT_EQ(d.GetItemText(D::IDC_ENCODER2), "0");
    });
}

}  // namespace
}  // namespace pavo::test
