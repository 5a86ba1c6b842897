// The Machine panel's layout: every control in sight and clear of the others, its messages
// whole in the status bar, at the scale factors of small screens too.
#include <gtest/gtest.h>

#include <functional>

#include "basic/BasicOpSimFixture.h"
#include "machine/MachinePanel.h"
#include "platform/EventLoop.h"
#include "platform/Screens.h"
#include "platform/ToolPlacement.h"
#include "platform/testing/Robot.h"
#include "platform/testing/TextFitProbe.h"
#include "support/ScreenChild.h"

namespace pavo::test {
namespace {

using P = MachinePanel;

// A template control's place in dialog units.
pf::Rect Place(const pf::ControlTemplate& c) {
    return {c.x, c.y, c.x + c.w, c.y + c.h};
}

bool Inside(const pf::Rect& r, const pf::Rect& area) {
    return r.left >= area.left && r.top >= area.top && r.right <= area.right &&
           r.bottom <= area.bottom && r.Width() > 0 && r.Height() > 0;
}

class MachineLayout : public BasicOpSim {
protected:
    // The panel open beside the Basic Operation window.
    void Look(const std::function<void(P&)>& look) {
        P panel(sim.Driver());
        Run([&](D&) {
            ASSERT_TRUE(panel.Open());
            pf::ProcessEvents();
            look(panel);
        });
    }

    // Every control with an id lies in the window above its status bar, and every text fits
    // its control, with EMG released and engaged.
    static void ExpectAllInSight(P& p) {
        const pf::Rect area{0, 0, p.DluToPixelsX(p.Template().width),
                            p.DluToPixelsY(p.Template().height)};
        EXPECT_LE(area.bottom, p.GetClientRect().bottom);
        for (const pf::ControlTemplate& c : p.Template().controls) {
            if (c.id != pf::kNoId) {
                EXPECT_TRUE(Inside(p.GetItemRect(c.id), area)) << "control " << c.id;
                EXPECT_TRUE(p.IsItemVisible(c.id)) << "control " << c.id;
            }
        }
        for (bool engaged : {false, true}) {
            for (const pf::TextOverflow& o : pf::TextFitProbe::Check(p)) {
                ADD_FAILURE() << "control " << o.id << " \"" << o.text << "\": " << o.how
                              << (engaged ? " (EMG engaged)" : "");
            }
            pf::Robot::Click(p, P::IDC_EMERGENCY);
        }
    }
};

TEST_F(MachineLayout, NoControlOverlapsAnotherButTheHandwheelsInItsFrame) {
    const pf::DialogTemplate& t = pf::FindDialogTemplate(P::kTemplate);
    const pf::Rect window{0, 0, t.width, t.height};
    int framed = 0;
    for (size_t i = 0; i < t.controls.size(); ++i) {
        const pf::Rect a = Place(t.controls[i]);
        EXPECT_TRUE(Inside(a, window)) << "control " << i << " \"" << t.controls[i].text << '"';
        for (size_t j = i + 1; j < t.controls.size(); ++j) {
            const pf::Rect b = Place(t.controls[j]);
            const bool frame = t.controls[i].kind == pf::ControlKind::Group;
            if (frame && Inside(b, a)) {
                ++framed;
            } else {
                EXPECT_FALSE(pf::ToolPlacement::Overlap(a, b))
                    << "controls " << i << " \"" << t.controls[i].text << "\" and " << j << " \""
                    << t.controls[j].text << '"';
            }
        }
    }
    EXPECT_EQ(framed, 8) << "the dial, its six buttons and the line that explains them";
}

// Tab goes along a line to the right, then on to a lower line, never back up: through an
// axis's first line, then its second, then the next axis.
TEST_F(MachineLayout, TabGoesThroughTheControlsInTheOrderTheyRead) {
    const pf::DialogTemplate& t = pf::FindDialogTemplate(P::kTemplate);
    const pf::ControlTemplate* last = nullptr;
    int stops = 0;
    for (const pf::ControlTemplate& c : t.controls) {
        if (!(c.styles & pf::style::TabStop)) {
            continue;
        }
        ++stops;
        if (last != nullptr) {
            const pf::Rect a = Place(*last), b = Place(c);
            const bool sameLine = b.top < a.bottom && a.top < b.bottom;
            EXPECT_TRUE(sameLine ? b.left >= a.right : b.top >= a.bottom)
                << "from " << last->id << " \"" << last->text << "\" to " << c.id << " \"" << c.text
                << '"';
        }
        last = &c;
    }
    EXPECT_EQ(stops, 1 + 4 * 7 + 1 + 6 + 1);
}

TEST_F(MachineLayout, EveryControlShowsAndTheStatusBarHoldsItsLongestTexts) {
    Look([&](P& p) {
        ExpectAllInSight(p);
        const pf::StatusBar& bar = p.Status();
        ASSERT_EQ(bar.PaneCount(), 3);
        EXPECT_GE(bar.PaneWidth(0), bar.WidthFor("Error Code: -32768"));
        EXPECT_GE(bar.PaneWidth(1), bar.WidthFor("kv4mx_sim_turn_handwheel()"));
        EXPECT_GE(bar.PaneWidth(2), bar.WidthFor("Servo lag: 0 to 1000 ms"));
        EXPECT_GE(bar.PaneWidth(2), bar.WidthFor("ERROR_INVALID_RANGE"));
        EXPECT_LE(bar.PaneWidth(0) + bar.PaneWidth(1) + bar.PaneWidth(2),
                  p.GetClientRect().Width());
    });
}

// Run in a child process at each scale factor (below); skipped in a plain run of the tests.
TEST_F(MachineLayout, DISABLED_AtThisScaleItOpensOnTheScreenWithEveryControlInSight) {
    const pf::Rect screen = ScreenChild::Expect(1280, 800);
    ASSERT_GT(screen.Width(), 0);
    Look([&](P& p) {
        const pf::Rect frame = pf::Screens::Frame(p);
        EXPECT_TRUE(Inside(frame, screen)) << "opened within the screen";
        // The panel keeps its size: all of it, with room for a window manager's caption of
        // 32 pixels, fits the screen.
        const pf::Size least = p.MinimumSize();
        EXPECT_EQ(least.width, p.GetClientRect().Width());
        EXPECT_EQ(least.height, p.GetClientRect().Height());
        const int border = frame.Width() - p.GetClientRect().Width();
        EXPECT_LE(least.width + border, screen.Width());
        EXPECT_LE(least.height + 32 + border, screen.Height());
        ExpectAllInSight(p);
    });
}

class MachineAtScale : public ::testing::TestWithParam<const char*> {};

TEST_P(MachineAtScale, EveryControlShowsAndThePanelFitsA1280By800Screen) {
    std::string output;
    EXPECT_TRUE(ScreenChild::Passes(
        "MachineLayout.DISABLED_AtThisScaleItOpensOnTheScreenWithEveryControlInSight",
        {1280, 800, GetParam()}, output))
        << output;
}

INSTANTIATE_TEST_SUITE_P(Factors, MachineAtScale, ::testing::ValuesIn(ScreenChild::kScales),
                         ScreenChild::ScaleName);

}  // namespace
}  // namespace pavo::test
