// F10 and --machine reach the Machine panel only over a driver with a simulated machine.
#include "app/MachineAccess.h"

#include <gtest/gtest.h>
#include "app/ActiveTarget.h"

#include "machine/MachinePanel.h"
#include "platform/DialogTemplate.h"
#include "platform/FunctionKeys.h"
#include "platform/testing/Robot.h"
#include "platform/testing/VirtualTime.h"
#include "support/ManualClock.h"
#include "support/RecordingDriver.h"
#include "support/SimHarness.h"

namespace pavo {
namespace {

// The smallest window that will do: it has no function keys of its own, so whatever F10 does here
// comes from the access object under test.
constexpr std::string_view kWindow = R"({"id": 905, "caption": "Window", "size": [100, 40],
  "controls": [{"kind": "button", "id": 1, "text": "OK", "rect": [10, 10, 40, 14]}]})";

// Runs a plain window modally with `act` inside its run.
void RunWindow(const std::function<void(pf::Dialog&)>& act) {
    pf::Dialog window(pf::ParseDialogTemplate(kWindow, "window"));
    // Queued before the window runs, since the modal call below does not return until the window
    // ends. A failed ASSERT inside `act` leaves only `act`, so the window is still ended and the
    // test cannot hang.
    pf::RunInNextModal([&](pf::Dialog& d) {
        act(d);
        d.EndDialog(pf::IDCANCEL);
    });
    window.DoModal();
}

class MachineAccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim.Attach();
        int16_t count = 0;
        // The modules are scanned before they are opened. If either step fails, the test body is
        // skipped.
        ASSERT_EQ(sim.Driver().kv4mx_scan(&count, 0), 0);
        ASSERT_EQ(sim.Driver().kv4mx_open_all(), 0);
    }
    ManualClock clock;
    SimHarness sim;
    ActiveTarget target;
};

TEST_F(MachineAccessTest, F10OpensThePanelBesideTheWindowItIsPressedIn) {
    MachineAccess access(sim.Driver(), target);
    ASSERT_NE(access.Panel(), nullptr);
    RunWindow([&](pf::Dialog& d) {
        // The panel object exists from the start; the key only shows it.
        EXPECT_FALSE(access.Panel()->IsWindowOpen());
        pf::Robot::PressFunctionKey(d, MachineAccess::kKey);
        EXPECT_TRUE(access.Panel()->IsWindowOpen());
        EXPECT_EQ(access.Panel()->Owner(), &d);
        EXPECT_EQ(access.Panel()->Slot(), 1) << "no module chosen: the first one";
        // In the panel itself F10 keeps it open.
        pf::Robot::PressFunctionKey(*access.Panel(), MachineAccess::kKey);
        EXPECT_TRUE(access.Panel()->IsWindowOpen());
    });
    EXPECT_FALSE(access.Panel()->IsWindowOpen()) << "it goes with the last window";
}

TEST_F(MachineAccessTest, OpenedWithTheFirstWindowWhenAskedAtLaunch) {
    MachineAccess access(sim.Driver(), target);
    // Asked for while no window exists, so the request has to wait for one. The panel is already
    // up when the code inside the window runs.
    access.OpenWithFirstWindow();
    RunWindow([&](pf::Dialog& d) {
        EXPECT_TRUE(access.Panel()->IsWindowOpen());
        EXPECT_EQ(access.Panel()->Owner(), &d);
    });
    // Only once: a later window does not bring it back.
    RunWindow([&](pf::Dialog&) { EXPECT_FALSE(access.Panel()->IsWindowOpen()); });
}

TEST_F(MachineAccessTest, ADriverWithoutAMachineHasNoPanelAndF10DoesNothing) {
    RunWindow([&](pf::Dialog& d) {
        {
            MachineAccess access(sim.Driver(), target);
            EXPECT_TRUE(pf::FunctionKeys::Invoke(MachineAccess::kKey, d));
            EXPECT_TRUE(access.Panel()->IsWindowOpen());
        }
        EXPECT_FALSE(pf::FunctionKeys::Invoke(MachineAccess::kKey, d)) << "gone with its owner";
        RecordingDriver real;
        MachineAccess access(real, target);
        // The recording driver offers no simulated machine, so callers must expect a null panel.
        // Asking for it at launch and pressing the key must both be harmless then.
        EXPECT_EQ(access.Panel(), nullptr);
        access.OpenWithFirstWindow();
        EXPECT_FALSE(pf::FunctionKeys::Invoke(MachineAccess::kKey, d));
        pf::Robot::PressFunctionKey(d, MachineAccess::kKey);
    });
}

}  // namespace
}  // namespace pavo
