// On a 1600 x 1000 screen the Machine panel opens beside each of the three mode windows, even
// with the window in the middle of the screen, and covers none of it.
#include <gtest/gtest.h>

#include <map>

#include "EveryWindow.h"
#include "machine/MachinePanel.h"
#include "platform/EventLoop.h"
#include "platform/Screens.h"
#include "platform/ToolPlacement.h"
#include "support/ScreenChild.h"
#include "support/SimHarness.h"

namespace pavo {
namespace {

bool OnScreen(const pf::Rect& r, const pf::Rect& screen) {
    return r.left >= screen.left && r.top >= screen.top && r.right <= screen.right &&
           r.bottom <= screen.bottom;
}

// Run in a child process on that screen (below); skipped in a plain run of the tests.
TEST(MachineBeside, DISABLED_ThePanelOpensBesideEachCentredModeWindowCoveringNoneOfIt) {
    const pf::Rect screen = ScreenChild::Expect(1600, 1000);
    ASSERT_GT(screen.Width(), 0);
    // Modules for a panel of its own in each window, so that none has a place to remember.
    SimHarness machine;
    int16_t count = 0;
    ASSERT_EQ(machine.Driver().kv4mx_scan(&count, 0), 0);
    ASSERT_EQ(machine.Driver().kv4mx_open_all(), 0);
    std::map<std::string, pf::Rect> panels;
    pf::Rect basic;
    VisitEveryWindow([&](pf::Dialog& d, const std::string& name) {
        if (name == "machine") {
            // Opened by F10 in the Basic Operation window left in the middle.
            const pf::Rect f = pf::Screens::Frame(d);
            EXPECT_FALSE(pf::ToolPlacement::Overlap(f, basic)) << "F10 in basic";
            EXPECT_TRUE(OnScreen(f, screen)) << "F10 in basic";
            return;
        }
        if (name != "config" && name != "basic" && name != "interp") {
            return;
        }
        // In the middle of the screen: the least room on either side.
        const pf::Rect f = pf::Screens::Frame(d);
        const int dx = screen.left + (screen.Width() - f.Width()) / 2 - f.left;
        const int dy = screen.top + (screen.Height() - f.Height()) / 2 - f.top;
        pf::Screens::SetFrame(d, f.Offset(dx, dy));
        pf::ProcessEvents();
        const pf::Rect mode = pf::Screens::Frame(d);
        ASSERT_EQ(mode, f.Offset(dx, dy)) << name;
        if (name == "basic") {
            basic = mode;
        }
        MachinePanel panel(machine.Driver());
        ASSERT_TRUE(panel.Open()) << name;
        pf::ProcessEvents();
        const pf::Rect beside = pf::Screens::Frame(panel);
        EXPECT_FALSE(pf::ToolPlacement::Overlap(beside, mode))
            << name << ": the panel at " << beside.left << "," << beside.top << " - "
            << beside.right << "," << beside.bottom << ", the window at " << mode.left << ","
            << mode.top << " - " << mode.right << "," << mode.bottom;
        EXPECT_TRUE(OnScreen(beside, screen)) << name;
        panels[name] = beside;
        panel.Close();
    });
    EXPECT_EQ(panels.size(), 3u);
}

TEST(MachineBeside, ThePanelOpensBesideEachCentredModeWindowOnA1600By1000Screen) {
    std::string output;
    EXPECT_TRUE(ScreenChild::Passes(
        "MachineBeside.DISABLED_ThePanelOpensBesideEachCentredModeWindowCoveringNoneOfIt",
        {1600, 1000, "1"}, output))
        << output;
}

}  // namespace
}  // namespace pavo
