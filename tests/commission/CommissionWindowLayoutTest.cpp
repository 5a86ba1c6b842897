// The Commissioning window opens on a small screen with all of it in sight, at the scale
// factors of small screens.
#include <gtest/gtest.h>

#include "commission/CommissionWindow.h"
#include "platform/DialogTemplate.h"
#include "platform/EventLoop.h"
#include "platform/Screens.h"
#include "platform/testing/VirtualTime.h"
#include "support/HostDialog.h"
#include "support/ManualClock.h"
#include "support/ScreenChild.h"
#include "support/SimHarness.h"

namespace pavo {
namespace {

using W = CommissionWindow;

// Run in a child process at each scale factor (below); skipped in a plain run of the tests.
TEST(CommissionLayout, DISABLED_AtThisScaleItOpensOnTheScreenWithEveryControlInSight) {
    // The clock comes first, so it exists before the modules and the window and is destroyed after
    // them.
    ManualClock clock;
    const pf::Rect screen = ScreenChild::Expect(1280, 800);
    // Without a screen of some width the comparisons below would prove nothing, so the test ends
    // here before it builds the window.
    ASSERT_GT(screen.Width(), 0);
    SimHarness sim;
    sim.Attach();
    int16_t count = 0;
    sim.Driver().kv4mx_scan(&count, 0);
    sim.Driver().kv4mx_open_all();
    W window(sim.Driver(), [] { return int64_t(pf::VirtualTime::NowMs()) * 1000; });
    HostDialog host;
    // This body is only registered here; it runs inside the host's DoModal at the end of the test,
    // while `window` is still in scope.
    pf::RunInNextModal([&](pf::Dialog& h) {
        ASSERT_TRUE(window.Open());
        // Pending events are handled before anything is measured, so the frame read is the one the
        // window settled on.
        pf::ProcessEvents();
        const pf::Rect frame = pf::Screens::Frame(window);
        EXPECT_GE(frame.left, screen.left);
        EXPECT_GE(frame.top, screen.top);
        EXPECT_LE(frame.right, screen.right);
        EXPECT_LE(frame.bottom, screen.bottom);
        // On a screen 800 high this leaves at most 768 for the frame.
        EXPECT_LE(frame.Height() + 32, screen.Height()) << "with room for a caption of 32 pixels";
        const pf::Rect client = window.GetClientRect();
        for (const pf::ControlTemplate& c : window.Template().controls) {
            // The check finds each control by its id, so those with an id of 0 or less are left
            // out.
            if (c.id <= 0) {
                continue;
            }
            const pf::Rect r = window.GetItemRect(c.id);
            // An item may touch the right or bottom edge of the client area but not pass it.
            EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right &&
                        r.bottom <= client.bottom)
                << "control " << c.id;
        }
        h.EndDialog(pf::IDOK);
    });
    host.DoModal();
}

class CommissionAtScale : public ::testing::TestWithParam<const char*> {};

// The child process is told which test to run by its full name, so renaming the disabled test
// above means changing this string too. What the child printed is shown only when it fails.
TEST_P(CommissionAtScale, ItFitsA1280By800Screen) {
    std::string output;
    EXPECT_TRUE(ScreenChild::Passes(
        "CommissionLayout.DISABLED_AtThisScaleItOpensOnTheScreenWithEveryControlInSight",
        {1280, 800, GetParam()}, output))
        << output;
}

INSTANTIATE_TEST_SUITE_P(Factors, CommissionAtScale, ::testing::ValuesIn(ScreenChild::kScales),
                         ScreenChild::ScaleName);

}  // namespace
}  // namespace pavo
