// The Motion Scope's window at every size the user may give it, and at the scale factors of
// small screens: the plot takes the room, the controls beside it all stay in sight.
#include <gtest/gtest.h>

#include "platform/DialogTemplate.h"
#include "platform/EventLoop.h"
#include "platform/Screens.h"
#include "platform/testing/Robot.h"
#include "platform/testing/VirtualTime.h"
#include "scope/ScopeTriggerWindow.h"
#include "scope/ScopeWindow.h"
#include "support/ManualClock.h"
#include "support/ScreenChild.h"
#include "support/SimHarness.h"

namespace pavo {
namespace {

using W = ScopeWindow;

// A minimal modal dialog for the scope to open beside: one button, whose id is 1, in a small
// frame.
constexpr std::string_view kHost = R"({"id": 905, "caption": "Host", "size": [100, 40],
  "controls": [{"kind": "button", "id": 1, "text": "OK", "rect": [10, 10, 40, 14]}]})";

class Host : public pf::Dialog {
public:
    Host() : pf::Dialog(pf::ParseDialogTemplate(kHost, "host")) {}
};

// ExpectAllInSight looks at just the ids in this list, so a control added to the window's side
// panel has to be added here to be checked.
constexpr int kControls[] = {W::IDC_ROLL,          W::IDC_CAPTURE,    W::IDC_PAUSE,
                             W::IDC_FIT,           W::IDC_XY,         W::IDC_PERIOD_LABEL,
                             W::IDC_PERIOD,        W::IDC_SPAN_LABEL, W::IDC_SPAN,
                             W::IDC_READOUT_GROUP, W::IDC_READOUT,    W::IDC_FOLDER_LABEL,
                             W::IDC_FOLDER,        W::IDC_EXPORT_CSV, W::IDC_EXPORT_PNG,
                             W::IDC_STOP_ALL,      W::IDC_BAND_LABEL, W::IDC_BAND,
                             W::IDC_TRIGGER,       W::IDC_UNITS,      W::IDC_CHANNELS};

// Touching edges count as inside. The size test matters because a rectangle collapsed to zero
// width or height could otherwise lie within the area and pass while showing nothing.
bool Inside(const pf::Rect& r, const pf::Rect& area) {
    return r.left >= area.left && r.top >= area.top && r.right <= area.right &&
           r.bottom <= area.bottom && r.Width() > 0 && r.Height() > 0;
}

// Every control and the plot lie in the window above its status bar, the controls of the side
// panel clear of the plot and of one another (the readout inside its frame).
void ExpectAllInSight(W& scope, const std::string& when) {
    const pf::Rect client = scope.GetClientRect();
    // The status bar's own rectangle is not asked for. The bottom edge of the Stop all button
    // serves as the lower limit for the other controls, which works as long as that button is the
    // lowest one.
    const pf::Rect stop = scope.GetItemRect(W::IDC_STOP_ALL);
    const pf::Rect plot = scope.GetPlot().Place();
    EXPECT_TRUE(Inside(plot, client)) << when << ": the plot";
    for (int id : kControls) {
        const pf::Rect r = scope.GetItemRect(id);
        EXPECT_TRUE(Inside(r, client)) << when << ": control " << id;
        EXPECT_LE(r.bottom, stop.bottom) << when << ": control " << id << " above the status bar";
        EXPECT_GE(r.left, plot.right) << when << ": control " << id << " beside the plot";
        for (int other : kControls) {
            // The group's frame encloses the readout, so the two overlap by design. Pairs with the
            // frame are left out here, and the check after the loops asks for the readout to lie
            // within it.
            const bool framed = id == W::IDC_READOUT_GROUP || other == W::IDC_READOUT_GROUP;
            if (other != id && !framed) {
                EXPECT_FALSE(pf::ToolPlacement::Overlap(r, scope.GetItemRect(other)))
                    << when << ": " << id << " and " << other;
            }
        }
    }
    EXPECT_TRUE(Inside(scope.GetItemRect(W::IDC_READOUT), scope.GetItemRect(W::IDC_READOUT_GROUP)))
        << when;
}

// Opens the scope beside a host dialog over the simulated modules and runs `body` there.
void WithScope(const std::function<void(W&)>& body) {
    // Declared before the scope, so it is destroyed after it: the scope holds on to the
    // simulator's driver for as long as it lives.
    SimHarness sim;
    sim.Attach();
    int16_t count = 0;
    sim.Driver().kv4mx_scan(&count, 0);
    sim.Driver().kv4mx_open_all();
    // The scope's clock counts microseconds, virtual time milliseconds: 250 ms becomes 250 000.
    W scope(sim.Driver(), [] { return int64_t(pf::VirtualTime::NowMs()) * 1000; });
    scope.SetTarget(WorkTarget::OfAxes("Host", 1, {1, 0, 0}));
    Host host;
    // This only registers the code to run. DoModal below starts the modal loop that runs it, so
    // the registration has to come first.
    pf::RunInNextModal([&](pf::Dialog& h) {
        ASSERT_TRUE(scope.Open());
        pf::ProcessEvents();
        body(scope);
        // A fatal assertion in `body` returns from `body` alone, so control still comes here and
        // the host's modal loop ends.
        h.EndDialog(pf::IDOK);
    });
    host.DoModal();
}

// `width` and `height` are those of the client area. The frame's surplus over it is added and the
// top left corner stays put: with a frame 420 wide around a client area of 400, asking for 700
// sets a frame of 720.
void Resize(W& scope, int width, int height) {
    const pf::Rect frame = pf::Screens::Frame(scope);
    const pf::Rect inside = scope.GetClientRect();
    pf::Screens::SetFrame(
        scope, {frame.left, frame.top, frame.left + width + frame.Width() - inside.Width(),
                frame.top + height + frame.Height() - inside.Height()});
    // Pending events are handled before returning, so that callers read rectangles laid out for
    // the new size.
    pf::ProcessEvents();
}

TEST(ScopeLayout, ThePlotTakesTheRoomAndTheSidePanelKeepsItsSizeAgainstTheRightEdge) {
    ManualClock clock;
    WithScope([&](W& scope) {
        // The places at opening are the baseline. The checks after growing the window compare
        // against them as offsets, so no absolute coordinates are fixed here.
        const pf::Rect plot0 = scope.GetPlot().Place();
        const pf::Rect stop0 = scope.GetItemRect(W::IDC_STOP_ALL);
        const pf::Rect roll0 = scope.GetItemRect(W::IDC_ROLL);
        const pf::Rect client0 = scope.GetClientRect();
        ExpectAllInSight(scope, "as it opens");
        Resize(scope, client0.Width() + 300, client0.Height() + 120);
        const pf::Rect client = scope.GetClientRect();
        // Fatal, because the offsets below are exact only if the window took the whole 300 pixels.
        ASSERT_EQ(client.Width(), client0.Width() + 300) << "it can be made larger";
        EXPECT_EQ(scope.GetPlot().Place().Width(), plot0.Width() + 300);
        EXPECT_EQ(scope.GetPlot().Place().Height(), plot0.Height() + 120);
        EXPECT_EQ(scope.GetItemRect(W::IDC_STOP_ALL), stop0.Offset(300, 120))
            << "Stop all stays at the bottom right";
        // Roll moves with the right edge but keeps its height from the top, while Stop all follows
        // both edges.
        EXPECT_EQ(scope.GetItemRect(W::IDC_ROLL), roll0.Offset(300, 0));
        ExpectAllInSight(scope, "larger");
        // One pixel by one is far below what the window allows, so it has to stop at MinimumSize,
        // which is compared with the client area and not with the frame.
        Resize(scope, 1, 1);
        EXPECT_EQ(scope.GetClientRect().Width(), scope.MinimumSize().width);
        EXPECT_EQ(scope.GetClientRect().Height(), scope.MinimumSize().height);
        ExpectAllInSight(scope, "at its smallest");
        EXPECT_TRUE(scope.IsItemVisible(W::IDC_STOP_ALL));
    });
}

// Run in a child process at each scale factor (below); skipped in a plain run of the tests.
TEST(ScopeLayout, DISABLED_AtThisScaleEveryControlShowsAndTheWindowFitsTheScreen) {
    ManualClock clock;
    const pf::Rect screen = ScreenChild::Expect(1280, 800);
    // Without a usable screen the bounds below would mean nothing, so the test ends here.
    ASSERT_GT(screen.Width(), 0);
    WithScope([&](W& scope) {
        // The outer frame is compared, since the borders have to fit on the screen as well as the
        // contents.
        const pf::Rect frame = pf::Screens::Frame(scope);
        EXPECT_GE(frame.left, screen.left);
        EXPECT_GE(frame.top, screen.top);
        EXPECT_LE(frame.right, screen.right) << "opened within the screen";
        EXPECT_LE(frame.bottom, screen.bottom);
        ExpectAllInSight(scope, "as it opens");
        Resize(scope, 1, 1);
        ExpectAllInSight(scope, "at its smallest");
        // The trigger's window beside it: on the screen, its controls clear of one another.
        pf::Robot::Click(scope, W::IDC_TRIGGER);
        ScopeTriggerWindow& trigger = scope.TriggerWindow();
        // Fatal, as everything after it reads the geometry of the open window.
        ASSERT_TRUE(trigger.IsWindowOpen());
        const pf::Rect tf = pf::Screens::Frame(trigger);
        EXPECT_TRUE(Inside(tf, screen)) << "the trigger's window";
        const pf::Rect inside = trigger.GetClientRect();
        // This walks the numeric range of ids, which relies on the label being the first and the
        // message the last. HasItem skips numbers without a control, and an id outside the range
        // would go unchecked.
        for (int id = ScopeTriggerWindow::IDC_MODE_LABEL; id <= ScopeTriggerWindow::IDC_MESSAGE;
             ++id) {
            if (!trigger.HasItem(id)) {
                continue;
            }
            EXPECT_TRUE(Inside(trigger.GetItemRect(id), inside)) << "control " << id;
            // Starting at id + 1 visits each pair once and never compares a control with itself.
            for (int other = id + 1; other <= ScopeTriggerWindow::IDC_MESSAGE; ++other) {
                if (trigger.HasItem(other)) {
                    EXPECT_FALSE(pf::ToolPlacement::Overlap(trigger.GetItemRect(id),
                                                            trigger.GetItemRect(other)))
                        << id << " and " << other;
                }
            }
        }
        // At its smallest, with room for a window manager's caption of 32 pixels too.
        const pf::Size least = scope.MinimumSize();
        // The scope is still at its smallest from the resize above, so the difference in width is
        // that of its left and right borders together.
        const pf::Rect f = pf::Screens::Frame(scope);
        const int border = f.Width() - scope.GetClientRect().Width();
        EXPECT_LE(least.width + border, screen.Width());
        // The same border sum is used for the height. With a border of 4, the least client height
        // may be up to 800 - 32 - 4 = 764.
        EXPECT_LE(least.height + 32 + border, screen.Height());
    });
}

class ScopeAtScale : public ::testing::TestWithParam<const char*> {};

TEST_P(ScopeAtScale, EveryControlShowsAndTheWindowFitsA1280By800Screen) {
    std::string output;
    // The child finds the test by this text, so renaming the disabled test means changing it here
    // too. The screen size must also agree with the one that test expects, and the parameter
    // supplies the scale factor.
    EXPECT_TRUE(ScreenChild::Passes(
        "ScopeLayout.DISABLED_AtThisScaleEveryControlShowsAndTheWindowFitsTheScreen",
        {1280, 800, GetParam()}, output))
        << output;
}

INSTANTIATE_TEST_SUITE_P(Factors, ScopeAtScale, ::testing::ValuesIn(ScreenChild::kScales),
                         ScreenChild::ScaleName);

}  // namespace
}  // namespace pavo
