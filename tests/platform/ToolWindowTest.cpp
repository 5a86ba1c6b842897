// Tool windows beside the modal runs, and function keys for code above the platform.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ModalRun.h"
#include "ProbeDialog.h"
#include "platform/DialogStack.h"
#include "platform/DialogTemplate.h"
#include "platform/EventLoop.h"
#include "platform/FunctionKeys.h"
#include "platform/Screens.h"
#include "platform/ToolWindow.h"
#include "platform/testing/Robot.h"
#include "support/ManualClock.h"
#include "support/ScratchConfig.h"

namespace pavo {
namespace {

using ::testing::ElementsAre;

// Ids 10 and 1 here never meet the tool template's 20 and 21, so a log entry such as "edit 10 5"
// can only come from a modal dialog.
constexpr std::string_view kModal = R"({"id": 902, "caption": "Mode", "size": [120, 60],
  "controls": [{"kind": "edit", "id": 10, "rect": [10, 10, 60, 12], "styles": ["tabstop"]},
               {"kind": "button", "id": 1, "text": "OK", "rect": [10, 30, 40, 14]}]})";

// The caption "Tool" is also the key under which the window's place is kept, so every ProbeTool
// shares one kept place. Button 21 is neither 1 nor 2, so a click on it leaves the window open
// unless a test's onClicked closes it.
constexpr std::string_view kTool = R"({"id": 903, "caption": "Tool", "size": [120, 60],
  "controls": [{"kind": "edit", "id": 20, "rect": [10, 10, 60, 12], "styles": ["tabstop"]},
               {"kind": "button", "id": 21, "text": "Act", "rect": [10, 30, 40, 14]}]})";

class ProbeTool : public pf::ToolWindow {
public:
    // The template is parsed afresh for each object. The two using-declarations below make
    // SetAnchor and SetResizable public, so that a test can set up the layout before it calls
    // Open.
    ProbeTool() : pf::ToolWindow(pf::ParseDialogTemplate(kTool, "tool")) {}
    using pf::ToolWindow::SetAnchor;
    using pf::ToolWindow::SetResizable;

    // Tests compare the whole log in order, so one more kind of entry would break their expected
    // lists. That is why sizes go to a list of their own.
    std::vector<std::string> log;
    // Return true to skip the default handling (which closes the window for 1 and 2).
    std::function<bool(ProbeTool&, int)> onClicked;

protected:
    bool OnInitDialog() override {
        log.push_back("init");
        return true;
    }
    // The click is logged before anything acts on it, so a click that closes the window reads
    // "click 2", then "destroy". With onClicked empty, or returning false, the default handling
    // still runs.
    void OnClicked(int id) override {
        log.push_back("click " + std::to_string(id));
        if (!onClicked || !onClicked(*this, id)) {
            pf::ToolWindow::OnClicked(id);
        }
    }
    void OnTimer(uint32_t id) override { log.push_back("timer " + std::to_string(id)); }
    // The owner is dereferenced unchecked, so this relies on being called with a dialog. The
    // expected logs show no "owner" entry for the first opening nor for the last dialog's close,
    // only for a move from one dialog to another.
    void OnOwnerChanged(pf::Dialog* owner) override {
        log.push_back("owner " + owner->GetWindowText());
    }
    void OnDestroy() override { log.push_back("destroy"); }
    // Holds client sizes, not frame sizes: the layout test compares the last entry with
    // GetClientRect.
    void OnSize(int width, int height) override { sizes.push_back({width, height}); }

public:
    std::vector<pf::Size> sizes;
};

// A mode dialog captioned `caption`, so the log shows whom the tool window went to.
struct Mode : ProbeDialog {
    // The caption is captured by value because the lambda runs only when the dialog opens, long
    // after the constructor's argument may be gone. A test that assigns its own onInit replaces
    // this one, and the dialog then keeps the template's caption.
    explicit Mode(const std::string& caption) : ProbeDialog(kModal) {
        onInit = [caption](ProbeDialog& d) { d.SetWindowText(caption); };
    }
};

TEST(ToolWindow, OpensOnlyBesideAnOpenDialogAndIsNotBlockedByItsModalRun) {
    ManualClock clock;
    ProbeTool tool;
    EXPECT_FALSE(tool.Open()) << "no dialog is open";
    Mode start("Start");
    RunModal<ProbeDialog>(start, [&](ProbeDialog& s) {
        ASSERT_EQ(pf::DialogStack::Innermost(), &s);
        ASSERT_TRUE(tool.Open());
        EXPECT_EQ(tool.Owner(), &s);
        EXPECT_FALSE(tool.IsBlocked());
        pf::Robot::Click(tool, 21);
        pf::Robot::Type(tool, 20, "42");
        EXPECT_EQ(tool.GetItemText(20), "42");
        // A timer repeats until stopped: a period of 100 and an advance of 200 give the two "timer
        // 7" entries expected below.
        tool.SetTimer(7, 100);
        clock.Advance(200);
        EXPECT_TRUE(s.IsWindowOpen()) << "the modal run goes on beside the tool window";
    });
    // No "owner" entry comes before "destroy", since no other dialog is left to take the window
    // over.
    EXPECT_THAT(tool.log, ElementsAre("init", "click 21", "timer 7", "timer 7", "destroy"))
        << "the last dialog's close closes it";
    EXPECT_FALSE(tool.IsWindowOpen());
    EXPECT_EQ(tool.Owner(), nullptr);
}

TEST(ToolWindow, MovesToEachDialogOfTheChainKeepingItsWindowAndBackWhenOneCloses) {
    ManualClock clock;
    ProbeTool tool;
    Mode start("Start");
    Mode first("First");
    Mode second("Second");
    const pf::DialogWindow* window = nullptr;
    int opened = 0;
    // The start window opens the two mode windows one after the other from its timer, as the
    // chain does; the tool window is opened in the first.
    start.onTimer = [&](ProbeDialog&, uint32_t) {
        // Timer 1 has a period of 200, so the tick at 200 opens the first dialog and the tick at
        // 400 the second.
        ++opened;
        if (opened == 1) {
            // The nested run returns only once this dialog has ended, so the checks after it see
            // the tool window already handed back to the start window.
            RunModal<ProbeDialog>(first, [&](ProbeDialog& f) {
                ASSERT_TRUE(tool.Open());
                // Kept only to be compared with the later pointer, which shows whether the window
                // itself was carried over or built anew.
                window = tool.Window();
                tool.SetItemText(20, "kept");
                // Set at time 200 with a period of 50, so its first tick falls at 250, inside this
                // dialog's own advance. The later ticks show that the timer survives each change
                // of owner.
                tool.SetTimer(3, 50);
                clock.Advance(50);
                f.EndDialog(pf::IDOK);
            });
            EXPECT_EQ(tool.Owner(), &start) << "back to the start window between the two";
            EXPECT_FALSE(tool.IsBlocked());
        } else if (opened == 2) {
            RunModal<ProbeDialog>(second, [&](ProbeDialog& s) {
                EXPECT_EQ(tool.Owner(), &s);
                EXPECT_EQ(tool.Window(), window) << "the same window, not a new one";
                EXPECT_EQ(tool.GetItemText(20), "kept");
                EXPECT_FALSE(tool.IsBlocked());
                pf::Robot::Click(tool, 21);
                // Timer 3 was due at 400 too, but timer 1's handler opened this dialog first. This
                // nested advance therefore delivers two ticks, those of 400 and 450, and both come
                // after the click in the log.
                clock.Advance(50);
                s.EndDialog(pf::IDOK);
            });
        }
    };
    RunModal<ProbeDialog>(start, [&](ProbeDialog& s) {
        s.SetTimer(1, 200);
        // The nested advances move the same clock from within this one, so the first dialog's 50
        // counts towards the 400.
        clock.Advance(400);
        EXPECT_TRUE(tool.IsWindowOpen());
    });
    // Its timer ticks at 250 in the first, 300 and 350 in the start window, 400 and 450 in
    // the second.
    EXPECT_THAT(tool.log,
                ElementsAre("init", "timer 3", "owner Start", "timer 3", "timer 3", "owner Second",
                            "click 21", "timer 3", "timer 3", "owner Start", "destroy"));
}

TEST(ToolWindow, ClosesFromItsOwnHandlersAndOpensAfreshWithoutStoppingTheNewTimers) {
    ManualClock clock;
    ProbeTool tool;
    // Returning false after Close makes the default handling run as well, on a window that has
    // just been closed. The handler must therefore be able to finish while the old window still
    // exists.
    tool.onClicked = [](ProbeTool& t, int id) {
        if (id == 21) {
            t.Close();  // from inside its own button's handler
        }
        return false;
    };
    Mode start("Start");
    RunModal<ProbeDialog>(start, [&](ProbeDialog& s) {
        ASSERT_TRUE(tool.Open());
        pf::Robot::Click(tool, 21);
        EXPECT_FALSE(tool.IsWindowOpen());
        // Opened again before any events are processed, so the old window still awaits deletion
        // while the new one is already in use.
        ASSERT_TRUE(tool.Open());
        // Set before the old window is deleted. If that deletion stopped timers by their owner,
        // this one would go too, and "timer 1" would be absent from the log.
        tool.SetTimer(1, 100);
        pf::ProcessEvents();  // the closed window is deleted now
        clock.Advance(100);
        // Escape reaches the tool window as a click on id 2, whose default handling closes it; the
        // close box does the same further down.
        pf::Robot::PressEscape(tool);
        EXPECT_FALSE(tool.IsWindowOpen()) << "Escape closes the tool window";
        EXPECT_TRUE(s.IsWindowOpen()) << "and only the tool window";
        ASSERT_TRUE(tool.Open());
        pf::Robot::CloseWindow(tool);
        EXPECT_FALSE(tool.IsWindowOpen());
    });
    // Three openings give three runs from "init" to "destroy" on the same object, and each
    // "destroy" comes exactly once.
    EXPECT_THAT(tool.log, ElementsAre("init", "click 21", "destroy", "init", "timer 1", "click 2",
                                      "destroy", "init", "click 2", "destroy"));
}

TEST(ToolWindow, ANewModalRunBlocksItUntilItHasMovedToTheNewDialog) {
    ManualClock clock;
    ProbeTool tool;
    Mode start("Start");
    Mode inner("Inner");
    std::vector<std::string> seen;
    // Heard before the tool window's own watcher: the inner dialog is up, the move not yet made.
    const uint64_t key = pf::DialogStack::Watch([&](pf::Dialog* d) {
        // Changes that name another dialog are passed over, so the watcher adds just one entry,
        // made as the inner dialog comes up.
        if (d == &inner) {
            seen.push_back(tool.IsBlocked() ? "blocked" : "free");
        }
    });
    RunModal<ProbeDialog>(start, [&](ProbeDialog&) {
        ASSERT_TRUE(tool.Open());
        RunModal<ProbeDialog>(inner, [&](ProbeDialog& i) {
            seen.push_back(tool.IsBlocked() ? "blocked" : "free");
            i.EndDialog(pf::IDOK);
        });
        seen.push_back(tool.IsBlocked() ? "blocked" : "free");
    });
    // The watcher holds references to locals of this test, so it must be taken off before they go
    // out of scope.
    pf::DialogStack::Unwatch(key);
    EXPECT_THAT(seen, ElementsAre("blocked", "free", "free"));
}

// Takes a corner and a size, while Rect stores edges: At(40, 40, 300, 200) is {40, 40, 340, 240}.
pf::Rect At(int x, int y, int w, int h) {
    return {x, y, x + w, y + h};
}

// The rectangle must fit whole into a single screen's available area. Touching an edge counts as
// inside, but lying across two screens does not.
bool OnAScreen(const pf::Rect& r) {
    for (const pf::Rect& s : pf::Screens::Available()) {
        if (r.left >= s.left && r.top >= s.top && r.right <= s.right && r.bottom <= s.bottom) {
            return true;
        }
    }
    return false;
}

// As a user drags and sizes it: the window system tells the window, which comes to rest.
void UserMoves(pf::Dialog& d, const pf::Rect& frame, ManualClock& clock) {
    // The events go first, so that the window knows of its new frame before the clock runs through
    // the rest period. Only after that period is a place written.
    pf::Screens::SetFrame(d, frame);
    pf::ProcessEvents();
    clock.Advance(pf::ToolWindow::kPlaceRestMs);
}

TEST(ToolWindow, OpensBesideItsDialogAndNextTimeAndNextRunWhereTheUserLeftIt) {
    ScratchConfig config;
    ManualClock clock;
    Mode start("Start");
    start.onInit = [](ProbeDialog& d) { pf::Screens::SetFrame(d, At(40, 40, 300, 200)); };
    pf::Rect left;
    {
        // The inner scope destroys this tool window before the restart, so the second half can
        // find the place only through what was kept.
        ProbeTool tool;
        RunModal<ProbeDialog>(start, [&](ProbeDialog& s) {
            pf::ProcessEvents();
            ASSERT_TRUE(tool.Open());
            pf::ProcessEvents();
            // The dialog was asked to span 40 to 340, which would put the tool window's left edge
            // at 340 plus kGap. The test measures the real frame instead of relying on those
            // numbers.
            const pf::Rect owner = pf::Screens::Frame(s), beside = pf::Screens::Frame(tool);
            EXPECT_FALSE(pf::ToolPlacement::Overlap(owner, beside));
            EXPECT_EQ(beside.left, owner.right + pf::ToolPlacement::kGap) << "on its right";
            EXPECT_EQ(beside.top, owner.top);
            clock.Advance(1000);
            EXPECT_FALSE(std::filesystem::exists(config.File()))
                << "a place the user did not choose is not written";
            // Only the corner changes; the size is the window's own, because this tool window is
            // not resizable.
            left = At(60, 300, beside.Width(), beside.Height());
            UserMoves(tool, left, clock);
            EXPECT_THAT(config.Text(), ::testing::HasSubstr("\"Tool\""))
                << "written once it has come to rest";
            tool.Close();
            ASSERT_TRUE(tool.Open());
            pf::ProcessEvents();
            EXPECT_EQ(pf::Screens::Frame(tool), left) << "reopened where it was";
        });
    }
    config.Restart();  // the next run
    ProbeTool again;
    RunModal<ProbeDialog>(start, [&](ProbeDialog&) {
        ASSERT_TRUE(again.Open());
        pf::ProcessEvents();
        EXPECT_EQ(pf::Screens::Frame(again), left);
    });
    EXPECT_TRUE(config.problems.empty());
}

TEST(ToolWindow, AKeptPlaceOffTheScreensComesBackAndOneOverItsDialogGoesBesideIt) {
    ScratchConfig config;
    ManualClock clock;
    Mode start("Start");
    start.onInit = [](ProbeDialog& d) { pf::Screens::SetFrame(d, At(40, 40, 300, 200)); };
    // The kept places are 50 by 50, which differs from the template's size, so the width check
    // below shows that a fixed window takes only its position from them.
    struct Case {
        const char* what;
        pf::WindowPlace kept;
    } cases[] = {
        {"far off every screen", {9000, -9000, 50, 50, false}},
        {"over its dialog", {60, 60, 50, 50, false}},
    };
    for (const Case& c : cases) {
        // Both cases use the same key, so the second replaces the first. Put must come before
        // Open, which looks the place up.
        ASSERT_TRUE(config.Places().Put("Tool", c.kept));
        ProbeTool tool;
        RunModal<ProbeDialog>(start, [&](ProbeDialog& s) {
            pf::ProcessEvents();
            ASSERT_TRUE(tool.Open());
            pf::ProcessEvents();
            const pf::Rect frame = pf::Screens::Frame(tool);
            EXPECT_TRUE(OnAScreen(frame)) << c.what;
            EXPECT_FALSE(pf::ToolPlacement::Overlap(frame, pf::Screens::Frame(s))) << c.what;
            EXPECT_EQ(tool.GetClientRect().Width(), tool.MinimumSize().width)
                << c.what << ": a window of fixed size keeps it";
        });
    }
}

TEST(ToolWindow, HandedOnToADialogItWouldCoverItMovesBesideThatOne) {
    ManualClock clock;
    ProbeTool tool;
    Mode start("Start");
    Mode inner("Inner");
    start.onInit = [](ProbeDialog& d) { pf::Screens::SetFrame(d, At(20, 20, 250, 150)); };
    pf::Rect before;
    // The inner dialog opens just where the tool window stands.
    inner.onInit = [&](ProbeDialog& d) { pf::Screens::SetFrame(d, before); };
    RunModal<ProbeDialog>(start, [&](ProbeDialog&) {
        pf::ProcessEvents();
        ASSERT_TRUE(tool.Open());
        pf::ProcessEvents();
        before = pf::Screens::Frame(tool);
        RunModal<ProbeDialog>(inner, [&](ProbeDialog& i) {
            // The move beside the new owner shows in the frames only after pending events are
            // handled.
            pf::ProcessEvents();
            EXPECT_EQ(tool.Owner(), &i);
            EXPECT_FALSE(
                pf::ToolPlacement::Overlap(pf::Screens::Frame(tool), pf::Screens::Frame(i)));
            EXPECT_TRUE(OnAScreen(pf::Screens::Frame(tool)));
        });
    });
}

TEST(ToolWindow, AResizableOneLaysOutItsAnchoredControlsAndKeepsItsSmallestSize) {
    ManualClock clock;
    ProbeTool tool;
    // The smallest size is in dialog units, as the comparison with DluToPixelsX(110) shows. It is
    // 10 units less each way than the template's 120 by 60.
    tool.SetResizable(110, 50);
    tool.SetAnchor(21, pf::ToolWindow::kRight | pf::ToolWindow::kBottom);
    tool.SetAnchor(20, pf::ToolWindow::kLeft | pf::ToolWindow::kRight | pf::ToolWindow::kTop);
    ProbeTool fixed;
    Mode start("Start");
    RunModal<ProbeDialog>(start, [&](ProbeDialog&) {
        ASSERT_TRUE(tool.Open());
        pf::ProcessEvents();
        const pf::Rect edit = tool.GetItemRect(20), button = tool.GetItemRect(21);
        const pf::Rect frame = pf::Screens::Frame(tool);
        // Growing by 100 and 50 shifts the button by that much, as it is tied to the right and
        // bottom. The edit is tied to both sides, so it keeps its left edge and widens by 100, and
        // its top anchor leaves its height alone.
        UserMoves(tool, At(frame.left, frame.top, frame.Width() + 100, frame.Height() + 50), clock);
        EXPECT_EQ(tool.GetItemRect(21), button.Offset(100, 50)) << "kept to the bottom right";
        const pf::Rect wider = tool.GetItemRect(20);
        EXPECT_EQ(wider, (pf::Rect{edit.left, edit.top, edit.right + 100, edit.bottom}));
        ASSERT_FALSE(tool.sizes.empty());
        EXPECT_EQ(tool.sizes.back().width, tool.GetClientRect().Width());
        // A frame of 10 by 10 is far below the smallest size, so the window must stop at that
        // size.
        UserMoves(tool, At(frame.left, frame.top, 10, 10), clock);
        EXPECT_EQ(tool.GetClientRect().Width(), tool.MinimumSize().width);
        EXPECT_EQ(tool.GetClientRect().Height(), tool.MinimumSize().height);
        EXPECT_EQ(tool.MinimumSize().width, tool.DluToPixelsX(110));
        // Every control still inside.
        for (int id : {20, 21}) {
            const pf::Rect r = tool.GetItemRect(id);
            // This limit is met with nothing to spare: the button starts at 10 units, and
            // shrinking from 120 to 110 moves it left by 10, to 0.
            EXPECT_GE(r.left, 0);
            EXPECT_LE(r.right, tool.GetClientRect().right) << id;
            EXPECT_LE(r.bottom, tool.GetClientRect().bottom) << id;
        }
        ASSERT_TRUE(fixed.Open());
        pf::ProcessEvents();
        const pf::Rect f = pf::Screens::Frame(fixed);
        const pf::Rect inside = fixed.GetClientRect();
        UserMoves(fixed, At(f.left, f.top, f.Width() + 100, f.Height() + 50), clock);
        EXPECT_EQ(fixed.GetClientRect(), inside) << "not resizable: its template's size";
    });
}

TEST(FunctionKeys, AHandlerGetsTheDialogTheUserWorksInAndTakesTheKey) {
    ManualClock clock;
    ProbeTool tool;
    Mode start("Start");
    std::vector<std::string> heard;
    // Handlers are kept by key number outside any dialog and outlast a run. This one refers to a
    // local, so it has to be removed before the test ends.
    pf::FunctionKeys::SetHandler(9, [&](pf::Dialog& d) { heard.push_back(d.GetWindowText()); });
    RunModal<ProbeDialog>(start, [&](ProbeDialog& s) {
        pf::Robot::Type(s, 10, "5");
        pf::Robot::PressFunctionKey(s, 9);  // the edit has the focus and sees none of it
        EXPECT_EQ(s.GetItemText(10), "5");
        ASSERT_TRUE(tool.Open());
        pf::Robot::Type(tool, 20, "1");
        pf::Robot::PressFunctionKey(tool, 9);  // in the tool window: its owner's
        pf::Robot::PressFunctionKey(s, 8);     // no handler: nothing
        pf::FunctionKeys::SetHandler(9, nullptr);
        pf::Robot::PressFunctionKey(s, 9);
    });
    // Four presses come before the handler's removal or after it, yet only two are heard: key 9 in
    // the dialog and key 9 in the tool window, which reports its owner.
    EXPECT_THAT(heard, ElementsAre("Start", "Start"));
    EXPECT_THAT(start.Entries("edit"), ElementsAre("edit 10 5"));
}

TEST(FunctionKeys, AKeyHandledEverywhereWorksInAForeignWindowForTheDialogUnderIt) {
    ManualClock clock;
    Mode start("Start");
    std::vector<std::string> heard;
    // The last argument, true, makes key 12 work in foreign windows too. Key 9 is set without it,
    // so its press there must add nothing.
    pf::FunctionKeys::SetHandler(
        12, [&](pf::Dialog& d) { heard.push_back("12 " + d.GetWindowText()); }, true);
    pf::FunctionKeys::SetHandler(9,
                                 [&](pf::Dialog& d) { heard.push_back("9 " + d.GetWindowText()); });
    RunModal<ProbeDialog>(start, [&](ProbeDialog&) {
        pf::Robot::PressFunctionKeyInAForeignWindow(12);
        pf::Robot::PressFunctionKeyInAForeignWindow(9);  // not ours there: left alone
    });
    pf::FunctionKeys::SetHandler(12, nullptr);
    pf::FunctionKeys::SetHandler(9, nullptr);
    EXPECT_THAT(heard, ElementsAre("12 Start"));
}

TEST(FunctionKeys, InvokingAKeyFromAToolWindowActsForItsOwnerAsThePressWould) {
    ManualClock clock;
    ProbeTool tool;
    Mode start("Start");
    std::vector<std::string> heard;
    pf::FunctionKeys::SetHandler(12, [&](pf::Dialog& d) { heard.push_back(d.GetWindowText()); });
    RunModal<ProbeDialog>(start, [&](ProbeDialog& s) {
        ASSERT_TRUE(tool.Open());
        // Invoke returns whether a handler was there to run. Called with the tool window it hands
        // over the owner, so both calls record "Start".
        EXPECT_TRUE(pf::FunctionKeys::Invoke(12, tool));
        EXPECT_TRUE(pf::FunctionKeys::Invoke(12, s));
        EXPECT_FALSE(pf::FunctionKeys::Invoke(11, s)) << "no handler";
    });
    pf::FunctionKeys::SetHandler(12, nullptr);
    EXPECT_THAT(heard, ElementsAre("Start", "Start"));
}

}  // namespace
}  // namespace pavo
