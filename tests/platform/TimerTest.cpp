// Window timers under the virtual clock, nested modal runs included.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ModalRun.h"
#include "ProbeDialog.h"
#include "support/ManualClock.h"

namespace pavo {
namespace {

using ::testing::ElementsAre;

constexpr std::string_view kPlain = R"({"id": 901, "caption": "Timers", "size": [100, 60],
  "controls": [{"kind": "button", "id": 1, "text": "OK", "rect": [10, 10, 40, 14]}]})";

TEST(VirtualTimers, FireInDueOrderWithTiesInCreationOrderAndStopWhenKilled) {
    ManualClock clock;
    std::vector<uint64_t> steps;
    // The observer hears the time of each tick, and also the end of an advance when no timer fell
    // due exactly there.
    clock.SetObserver([&](uint64_t now) { steps.push_back(now); });
    ProbeDialog dlg(kPlain);
    RunModal<ProbeDialog>(dlg, [&](ProbeDialog& d) {
        EXPECT_EQ(d.SetTimer(3, 100), 3u);
        EXPECT_EQ(d.SetTimer(1, 40), 1u);
        EXPECT_EQ(d.SetTimer(2, 50), 2u);
        // What the window logged while opening must not be mixed with the ticks counted below.
        d.log.clear();
        clock.Advance(30);
        EXPECT_TRUE(d.log.empty()) << "nothing falls due before 40 ms";
        EXPECT_THAT(steps, ElementsAre(30)) << "the follower hears where the clock stopped";
        steps.clear();
        clock.Advance(70);  // to 100
        // Timer 1 has ticked at 40 and 80 and would be due next at 120. Killing it at 100 keeps it
        // out of the second stretch, and a second kill reports that nothing was there.
        EXPECT_TRUE(d.KillTimer(1));
        EXPECT_FALSE(d.KillTimer(1));
        clock.Advance(100);  // to 200
        EXPECT_EQ(clock.NowMs(), 200u);
    });
    EXPECT_THAT(dlg.log, ElementsAre("timer 1", "timer 2", "timer 1",  // 40 50 80
                                     "timer 3", "timer 2",             // 100 (3 made first)
                                     "timer 2", "timer 3", "timer 2",  // 150 200 200
                                     "destroy"));
    // Two timers due at the same moment give two entries, hence 100 and 200 twice. The advances to
    // 100 and 200 add no entry of their own, since ticks already fell on those times.
    EXPECT_THAT(steps, ElementsAre(40, 50, 80, 100, 100, 150, 200, 200));
}

TEST(VirtualTimers, RestartingATimerReplacesItAndTheWindowTakesItsTimersAlong) {
    ManualClock clock;
    ProbeDialog dlg(kPlain);
    EXPECT_EQ(dlg.SetTimer(1, 100), 0u) << "no window, no timer";
    RunModal<ProbeDialog>(dlg, [&](ProbeDialog& d) {
        d.SetTimer(1, 100);
        clock.Advance(90);
        // The first setting would have ticked at 100. Set again at 90 it is due at 190, so the
        // advance to 180 stays silent and the last 10 ms bring exactly one tick.
        d.SetTimer(1, 100);  // due again 100 ms from now
        clock.Advance(90);
        EXPECT_TRUE(d.Entries("timer").empty());
        clock.Advance(10);
        EXPECT_EQ(d.Entries("timer").size(), 1u);
        EXPECT_EQ(d.SetTimer(0, 100), 0u) << "0 is no timer identifier";
        d.KillTimer(1);
        d.log.clear();
        d.SetTimer(5, 1);  // raised to the shortest period there is, 10 ms
        clock.Advance(9);
        EXPECT_TRUE(d.log.empty());
        clock.Advance(1);
        EXPECT_EQ(d.log.size(), 1u);
        d.KillTimer(5);
    });
    dlg.log.clear();
    RunModal<ProbeDialog>(dlg, [&](ProbeDialog& d) { d.SetTimer(1, 100); });
    clock.Advance(1000);  // the closed window's timer is gone
    // The log was cleared before the second run, so any entry here would come from a timer that
    // outlived its window.
    EXPECT_EQ(dlg.Entries("timer").size(), 0u);
}

TEST(VirtualTimers, AModalOpenedFromATickRunsWhileTheOwnersTimerKeepsTicking) {
    ManualClock clock;
    ProbeDialog owner(kPlain);
    ProbeDialog child(kPlain);
    std::vector<std::string> order;
    int childResult = 0;
    owner.onTimer = [&](ProbeDialog&, uint32_t) {
        order.push_back("owner tick " + std::to_string(clock.NowMs()));
        // Only the first tick opens the child. Without this check the owner's tick at 400, which
        // arrives during the nested run, would try to open it a second time.
        if (order.size() == 1) {
            childResult = RunModal<ProbeDialog>(child, [&](ProbeDialog& c) {
                c.SetTimer(2, 50);
                // Runs from 200 to 450. The child ticks every 50 ms, and at 400 the owner ticks
                // just before it because its timer is older.
                clock.Advance(250);  // from inside the nested run, owner ticks included
                c.EndDialog(6);
            });
            order.push_back("child ended");
        }
    };
    child.onTimer = [&](ProbeDialog&, uint32_t) {
        order.push_back("child tick " + std::to_string(clock.NowMs()));
    };
    RunModal<ProbeDialog>(owner, [&](ProbeDialog& o) {
        o.SetTimer(1, 200);  // made before the child's: first on a tie
        clock.Advance(200);  // the first owner tick opens the child
        EXPECT_TRUE(o.IsWindowOpen());
        // The nested advance has already taken the clock to 450, past the outer target of 200, and
        // it is not turned back. This stretch therefore runs from 450 to 650 and meets the owner's
        // tick at 600.
        clock.Advance(200);  // 600: the owner ticks on after the child
    });
    EXPECT_EQ(childResult, 6);
    EXPECT_THAT(order, ElementsAre("owner tick 200", "child tick 250", "child tick 300",
                                   "child tick 350", "owner tick 400", "child tick 400",
                                   "child tick 450", "child ended", "owner tick 600"));
    EXPECT_EQ(clock.NowMs(), 650u) << "the nested advance moved the clock for everyone";
}

TEST(VirtualTimers, ADialogThatEndedTicksNoMoreWhileTheClockRunsOn) {
    ManualClock clock;
    ProbeDialog dlg(kPlain);
    // The dialog ends at 10 ms, in the middle of an advance of 100. The remaining 90 ms must pass
    // without ticking a closed window.
    dlg.onTimer = [](ProbeDialog& d, uint32_t) { d.EndDialog(4); };
    const int result = RunModal<ProbeDialog>(dlg, [&](ProbeDialog& d) {
        d.SetTimer(1, 10);
        clock.Advance(100);  // ends at the first tick; the stretch goes on without it
    });
    EXPECT_EQ(result, 4);
    EXPECT_EQ(dlg.Entries("timer").size(), 1u);
}

TEST(VirtualTimers, TheClockStartsAtZeroForEachManualClock) {
    {
        ManualClock first;
        first.Advance(1234);
    }
    // The first clock was left at 1234 and is gone by now; its time must not carry over into this
    // one.
    ManualClock second;
    EXPECT_EQ(second.NowMs(), 0u);
    EXPECT_TRUE(pf::VirtualTime::IsEnabled());
}

TEST(RealTimers, TickInsideTheModalLoop) {
    ProbeDialog dlg(kPlain);
    // The timer is set from the init handler because SetTimer gives 0 while there is no window.
    dlg.onInit = [](ProbeDialog& d) { d.SetTimer(4, 10); };
    dlg.onTimer = [](ProbeDialog& d, uint32_t) {
        // The count includes the tick being handled, so the dialog ends on the third and the log
        // stops at three.
        if (d.Entries("timer").size() == 3) {
            d.EndDialog(pf::IDOK);
        }
    };
    EXPECT_EQ(dlg.DoModal(), pf::IDOK);
    EXPECT_EQ(dlg.Entries("timer").size(), 3u);
}

TEST(RealTimers, AHandlerMayKillItsOwnTimer) {
    ProbeDialog dlg(kPlain);
    int first = 0;
    dlg.onInit = [](ProbeDialog& d) {
        d.SetTimer(1, 10);
        // The longer timer ends the dialog late enough for timer 1 to have ticked several times
        // more, had the kill not worked.
        d.SetTimer(2, 60);
    };
    dlg.onTimer = [&](ProbeDialog& d, uint32_t id) {
        // The counter moves only for timer 1. A tick after the kill would raise it to 3 and fail
        // the check at the end.
        if (id == 1 && ++first == 2) {
            EXPECT_TRUE(d.KillTimer(1));
        }
        if (id == 2) {
            d.EndDialog(pf::IDOK);
        }
    };
    EXPECT_EQ(dlg.DoModal(), pf::IDOK);
    EXPECT_EQ(first, 2);
}

TEST(RealTimers, TheOwnerTicksOnWhileAModalItOpenedRuns) {
    ProbeDialog owner(kPlain);
    ProbeDialog child(kPlain);
    int ticksDuringChild = 0;
    owner.onInit = [](ProbeDialog& d) { d.SetTimer(1, 10); };
    owner.onTimer = [&](ProbeDialog& d, uint32_t) {
        // While the child is open, the owner's ticks arrive through the child's modal loop. The
        // third one ends the child, which lets the DoModal call further down return 6.
        if (child.IsWindowOpen()) {
            if (++ticksDuringChild == 3) {
                child.EndDialog(6);
            }
            return;
        }
        // The first tick comes here with the count at zero and opens the child. A tick arriving
        // after the child has closed finds the count at 3 and cannot open it again.
        if (ticksDuringChild == 0) {
            EXPECT_EQ(child.DoModal(), 6);
            d.EndDialog(pf::IDOK);
        }
    };
    EXPECT_EQ(owner.DoModal(), pf::IDOK);
    EXPECT_EQ(ticksDuringChild, 3);
}

}  // namespace
}  // namespace pavo
