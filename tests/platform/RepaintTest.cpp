// What a status tick writes again unchanged paints nothing: an edit given the text it shows
// (its notification still comes), a control shown or hidden as it already is. What changes
// paints, and frames and edit panels drawn once and then copied still show every change.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ModalRun.h"
#include "ProbeDialog.h"
#include "platform/EventLoop.h"
#include "platform/testing/PaintCounter.h"

namespace pavo {
namespace {

using ::testing::ElementsAre;

constexpr std::string_view kStatusForm = R"({
  "id": 904, "caption": "Status", "size": [200, 80],
  "controls": [
    {"kind": "edit", "id": 10, "rect": [5, 5, 60, 12], "styles": ["readonly", "right"]},
    {"kind": "icon", "id": 20, "icon": 153, "rect": [80, 5, 20, 20]},
    {"kind": "icon", "id": 21, "icon": 148, "rect": [80, 5, 20, 20], "styles": ["hidden"]}
  ]
})";

// The window on screen with its first paint done, then `body`.
void RunPainted(ProbeDialog& dlg, const std::function<void(ProbeDialog&)>& body) {
    RunModal<ProbeDialog>(dlg, [&](ProbeDialog& d) {
        d.SetItemText(10, "1000");
        pf::ProcessEvents();
        body(d);
    });
}

TEST(Repaint, AnEditWrittenWithTheTextItShowsNotifiesButDoesNotPaint) {
    ProbeDialog dlg(kStatusForm);
    RunPainted(dlg, [](ProbeDialog& d) {
        pf::PaintCounter paints(d, 10);
        d.log.clear();
        for (int tick = 0; tick < 3; ++tick) {
            d.SetItemText(10, "1000");
            pf::ProcessEvents();
        }
        EXPECT_EQ(paints.Count(), 0);
        EXPECT_THAT(d.log, ElementsAre("edit 10 1000", "edit 10 1000", "edit 10 1000"));

        d.SetItemText(10, "1001");
        pf::ProcessEvents();
        EXPECT_GE(paints.Count(), 1) << "a new text must show";
    });
}

TEST(Repaint, ALampLeftInItsStateDoesNotPaint) {
    ProbeDialog dlg(kStatusForm);
    RunPainted(dlg, [](ProbeDialog& d) {
        pf::PaintCounter lit(d, 20);
        pf::PaintCounter unlit(d, 21);
        for (int tick = 0; tick < 3; ++tick) {
            d.ShowItem(20, true);
            d.ShowItem(21, false);
            pf::ProcessEvents();
        }
        EXPECT_EQ(lit.Count(), 0);
        EXPECT_EQ(unlit.Count(), 0);

        d.ShowItem(20, false);
        d.ShowItem(21, true);
        pf::ProcessEvents();
        EXPECT_GE(unlit.Count(), 1) << "the lamp that lights up must show";
        EXPECT_EQ(lit.Count(), 0);
    });
}

// A frame with two fields in it, the frame's caption given.
std::string FramedForm(const std::string& caption) {
    return R"({"id": 905, "caption": "Frames", "size": [200, 90], "controls": [
      {"kind": "group", "id": 30, "text": ")" +
           caption + R"(", "rect": [5, 5, 150, 60]},
      {"kind": "edit", "id": 10, "rect": [15, 20, 60, 12], "styles": ["tabstop", "readonly"]},
      {"kind": "edit", "id": 11, "rect": [80, 20, 60, 12], "styles": ["tabstop", "readonly"]}]})";
}

// The window as it shows now, as PNG bytes, after the toolkit has painted what changed (and
// done what it left for after the paint).
std::string Shot(pf::Dialog& d) {
    pf::ProcessEvents();
    pf::ProcessEvents();
    const auto png = std::filesystem::temp_directory_path() /
                     ("pavo_repaint_" + std::to_string(getpid()) + ".png");
    EXPECT_TRUE(d.SaveScreenshot(png));
    std::ifstream in(png, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(png);
    return bytes;
}

std::string ShotOfFreshWindow(const std::string& caption, int focus) {
    ProbeDialog dlg(FramedForm(caption));
    std::string shot;
    RunModal<ProbeDialog>(dlg, [&](ProbeDialog& d) {
        d.SetFocusItem(focus);
        shot = Shot(d);
    });
    return shot;
}

TEST(Repaint, AFrameShowsItsNewCaptionAfterItWasPaintedOnce) {
    const std::string fresh = ShotOfFreshWindow("Position Status", 10);
    ProbeDialog dlg(FramedForm("Speed Status"));
    RunModal<ProbeDialog>(dlg, [&](ProbeDialog& d) {
        d.SetFocusItem(10);
        EXPECT_TRUE(Shot(d) != fresh);
        d.SetItemText(30, "Position Status");
        EXPECT_TRUE(Shot(d) == fresh) << "the frame shows its old caption";
    });
}

TEST(Repaint, AnEditsPanelFollowsTheFocusBackAndForth) {
    ProbeDialog dlg(FramedForm("Axes"));
    RunModal<ProbeDialog>(dlg, [&](ProbeDialog& d) {
        d.SetFocusItem(10);
        const std::string onFirst = Shot(d);
        d.SetFocusItem(11);
        const std::string onSecond = Shot(d);
        EXPECT_TRUE(onFirst != onSecond) << "the focused edit's frame is drawn differently";
        d.SetFocusItem(10);
        EXPECT_TRUE(Shot(d) == onFirst) << "focus moved back";
        d.SetFocusItem(11);
        EXPECT_TRUE(Shot(d) == onSecond) << "focus moved on again";
    });
}

}  // namespace
}  // namespace pavo
