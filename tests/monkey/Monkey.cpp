/*
 * Plays a random user: it opens the start window again and again, acts on whatever window is on
 * top and checks the rules after each event. `Run` arms an action that the next modal window
 * calls, and that action leads into `Drive`, which loops over events until the window is ending or
 * the budget is used up. A click or a passing of time can open a further window inside that loop,
 * so `Drive` nests and `open_` holds the windows as a stack. Broken rules collect in `problems_`,
 * while `trail_` keeps the latest events for the report.
 */
#include "monkey/Monkey.h"

#include "app/AppModeWindows.h"
#include "basic/BasicOpDialog.h"
#include "config/ConfigDialog.h"
#include "core/MainDialog.h"
#include "core/PavoApp.h"
#include "interp/InterpDialog.h"
#include "monkey/Invariants.h"
#include "platform/testing/Robot.h"
#include "platform/StatusBar.h"
#include "platform/testing/VirtualTime.h"
#include "support/ManualClock.h"
#include "support/PromptsRecorder.h"

namespace pavo {
namespace {

// The trail drops its oldest line beyond this count, so a report shows the last 40 events.
constexpr size_t kTrailLength = 40;
constexpr int kStartButtons[] = {1000, 1001, 1002};

// Texts typed after clearing an edit: the bounds the windows check and just beyond them.
constexpr const char* kEdgeTexts[] = {
    "0",           "1",           "-1",         "-",           "5001",       "10000",
    "32767",       "32768",       "-32768",     "-32769",      "2147483647", "2147483648",
    "-2147483647", "-2147483648", "4294967295", "99999999999", "00012",      "1000",
};

struct Weighted {
    int weight;
    uint64_t value;
};
// The weights add up to 100, so each can be read as a percentage; ShortPause sums them itself and
// does not depend on that.
constexpr Weighted kShortPauses[] = {{20, 0},   {15, 10}, {20, 50}, {20, 100},
                                     {15, 200}, {7, 500}, {3, 2000}};
// In rising order on purpose of use: the start window draws from the first two entries only, the
// mode windows from the whole list.
constexpr uint64_t kLongPauses[] = {300, 1000, 3000, 10000, 30000};

// Shows a backspace as \b, so typed keys stay readable in the trail.
std::string Printable(std::string_view keys) {
    std::string s;
    for (char c : keys) {
        s += c == '\b' ? std::string("\\b") : std::string(1, c);
    }
    return s;
}

bool IsButtonKind(pf::ControlKind k) {
    return k == pf::ControlKind::Button || k == pf::ControlKind::Check ||
           k == pf::ControlKind::Radio;
}

// The identifiers of the controls of `kind` that a user can reach now.
template <typename Accept>
std::vector<int> Reachable(const pf::Dialog& d, Accept accept) {
    std::vector<int> ids;
    for (const pf::ControlTemplate& c : d.Template().controls) {
        if (c.id != pf::kNoId && accept(c) && d.IsItemVisible(c.id) && d.IsItemEnabled(c.id)) {
            ids.push_back(c.id);
        }
    }
    return ids;
}

// The edits a user can type into now.
std::vector<int> Editable(const pf::Dialog& d) {
    return Reachable(d, [](const pf::ControlTemplate& c) {
        return c.kind == pf::ControlKind::Edit && (c.styles & pf::style::ReadOnly) == 0;
    });
}

// The buttons that close a mode window: OK, Cancel and, in Axis Configuration, "To Interplation".
bool IsNavigation(int id, bool config) {
    return id == pf::IDOK || id == pf::IDCANCEL || (config && id == ConfigDialog::kToInterp);
}

}  // namespace

Monkey::Monkey(MotionDriver& driver, PromptsRecorder& prompts, ManualClock& clock,
               const LoadAnswers& answers, uint32_t seed)
    : driver_(driver), prompts_(prompts), clock_(clock), answers_(answers), rng_(seed) {}

// Starts the program afresh whenever its start window has closed, until the budget is spent.
// InitInstance returns after the windows it opened are closed, so the events happen inside that
// call.
void Monkey::Run(int events) {
    budget_ = events;
    while (!Done()) {
        AppModeWindows windows;
        PavoApp app(driver_, &windows);
        // Drive counts under "open " plus Name(kind), so this key has to match the text Name
        // returns for the start window.
        const int opened = counts_["open start window"];
        Arm();
        app.InitInstance();
        if (counts_["open start window"] == opened) {
            problems_.push_back("the start window did not open");
        }
    }
    // Drive's window re-arms before it is driven, so an action is normally still waiting when the
    // last window closes. It holds `this` and would otherwise run on a later modal window.
    if (armed_) {
        // Hand the waiting action a window of its own, so it cannot act in a later test.
        draining_ = true;
        pf::DialogTemplate empty;
        empty.width = 40;
        empty.height = 20;
        pf::Dialog spare(empty);
        spare.DoModal();
        draining_ = false;
    }
}

std::string Monkey::Trail() const {
    std::string s;
    for (const std::string& line : trail_) {
        s += line + "\n";
    }
    return s;
}

// Registers one action for the next modal window. `armed_` keeps a second from being queued, for
// example when Run starts the program again while the action from the previous round is still
// waiting.
void Monkey::Arm() {
    if (armed_) {
        return;
    }
    armed_ = true;
    pf::RunInNextModal([this](pf::Dialog& d) {
        // Cleared first, since this action is now used up and Arm below would otherwise return
        // without registering the next one.
        armed_ = false;
        if (draining_) {
            d.EndDialog(pf::IDCANCEL);
            return;
        }
        Arm();  // ready for a window this one opens
        Drive(d);
    });
}

// Lives as long as the window does: pushes it on `open_`, plays events until it is ending, then
// restores what the window below needs.
void Monkey::Drive(pf::Dialog& d) {
    const Kind kind = KindOf(d);
    open_.push_back(&d);
    ++counts_[std::string("open ") + Name(kind)];
    // The flag is set only while time passes with the start window on top, so a mode window
    // opening then came from a timer and not from a click.
    if (kind != Kind::Start && startWindowTicking_) {
        ++counts_["chained"];
    }
    // Saved and cleared so that windows opened from this one are not counted as chained; put back
    // on leaving, when control returns to the interrupted Pass.
    const bool outerTicking = startWindowTicking_;
    startWindowTicking_ = false;
    lastPanes_.clear();
    Note("opened");
    if (kind == Kind::Other) {
        problems_.push_back("a window that is none of the four opened: " + d.GetWindowText());
    }
    Check();
    while (!d.IsEnding()) {
        // With the budget spent, this window is cancelled after a last check. Windows below it
        // reach the same test when their own loops resume, so the stack unwinds.
        if (Done()) {
            Check();
            d.EndDialog(pf::IDCANCEL);
            break;
        }
        ++events_;
        if (kind == Kind::Start) {
            StartWindowEvent(static_cast<MainDialog&>(d));
        } else {
            ModeWindowEvent(d, kind);
        }
        Check();
    }
    open_.pop_back();
    lastPanes_.clear();
    startWindowTicking_ = outerTicking;
}

void Monkey::StartWindowEvent(MainDialog& d) {
    // Out of 100: 55 click a mode button, 30 wait briefly, 10 wait for 300 or 1000 ms, 2 press
    // Enter, 2 press Escape and 1 uses the close box.
    const int r = Below(100);
    if (r < 55) {
        const int id = kStartButtons[Below(3)];
        Note("click " + std::to_string(id));
        pf::Robot::Click(d, id);
        Pass(ShortPause());
    } else if (r < 95) {
        const uint64_t ms = r < 85 ? ShortPause() : kLongPauses[Below(2)];
        Note("wait " + std::to_string(ms) + " ms");
        Pass(ms);
    } else if (r < 97) {
        Note("Enter");
        pf::Robot::PressEnter(d);
    } else if (r < 99) {
        Note("Escape");
        pf::Robot::PressEscape(d);
    } else {
        Note("close box");
        pf::Robot::CloseWindow(d);
    }
}

void Monkey::ModeWindowEvent(pf::Dialog& d, Kind kind) {
    // Out of 1000: 340 clicks, 220 typing, 40 clearing, 140 combo picks, 80 tree picks, 160 waits
    // and 20 attempts to leave. Leaving is rare so that a window sees many events first.
    const int r = Below(1000);
    bool done = false;
    if (r < 340) {
        done = Click(d, kind);
    } else if (r < 560) {
        done = Type(d);
    } else if (r < 600) {
        done = ClearEdit(d);
    } else if (r < 740) {
        done = PickCombo(d);
    } else if (r < 820) {
        done = PickTree(d);
    } else if (r < 980) {
        done = false;  // wait
    } else {
        Leave(d, kind);
        done = true;
    }
    if (done) {
        // A window that is already ending gets no further time, so its loop in Drive can finish at
        // once.
        if (!d.IsEnding()) {
            Pass(ShortPause());
        }
        return;
    }
    // Reached by a chosen wait and also by an action that found no control to work on, so an event
    // in a bare window still moves the clock.
    const uint64_t ms = kLongPauses[Below(static_cast<int>(std::size(kLongPauses)))];
    Note("wait " + std::to_string(ms) + " ms");
    Pass(ms);
}

bool Monkey::Click(pf::Dialog& d, Kind kind) {
    const bool config = kind == Kind::Config;
    const int id = PickId(Reachable(d, [config](const pf::ControlTemplate& c) {
        return IsButtonKind(c.kind) && !IsNavigation(c.id, config);
    }));
    if (id == pf::kNoId) {
        return false;
    }
    std::string event = "click " + std::to_string(id);
    // Equal counts mean that the earlier answers have been used by file dialogs. If a click opened
    // no dialog, its answer is still queued and serves the next one, so no second is added.
    if (config && id == ConfigDialog::kLoadConfig &&
        fileAnswersQueued_ == prompts_.FileRequests().size()) {
        const LoadAnswers::Answer answer = answers_.Pick(rng_);
        prompts_.QueueFileAnswer(answer.path);
        ++fileAnswersQueued_;
        ++counts_["load " + answer.kind];
        event += " (file dialog: " + answer.kind + ")";
    }
    Note(event);
    pf::Robot::Click(d, id);
    return true;
}

bool Monkey::Type(pf::Dialog& d) {
    const int id = PickId(Editable(d));
    if (id == pf::kNoId) {
        return false;
    }
    std::string keys;
    // 15 of 100 times the edit is emptied and given a boundary text. Otherwise 1 to 5 keys go in
    // without clearing: 60% digits, 10% minus signs, 10% characters from "axZ " and 20%
    // backspaces.
    if (Below(100) < 15) {
        pf::Robot::ClearEdit(d, id);
        keys = kEdgeTexts[Below(static_cast<int>(std::size(kEdgeTexts)))];
        Note("clear " + std::to_string(id) + " and type \"" + keys + "\"");
    } else {
        const int length = 1 + Below(5);
        for (int i = 0; i < length; ++i) {
            const int k = Below(100);
            if (k < 60) {
                keys += static_cast<char>('0' + Below(10));
            } else if (k < 70) {
                keys += '-';
            } else if (k < 80) {
                keys += "axZ "[Below(4)];
            } else {
                keys += '\b';
            }
        }
        Note("type \"" + Printable(keys) + "\" into " + std::to_string(id));
    }
    pf::Robot::Type(d, id, keys);
    return true;
}

bool Monkey::ClearEdit(pf::Dialog& d) {
    const int id = PickId(Editable(d));
    if (id == pf::kNoId) {
        return false;
    }
    Note("clear " + std::to_string(id));
    pf::Robot::ClearEdit(d, id);
    return true;
}

bool Monkey::PickCombo(pf::Dialog& d) {
    // Empty boxes are left out, so the index drawn below has at least one item to choose from.
    const int id = PickId(Reachable(d, [&d](const pf::ControlTemplate& c) {
        return c.kind == pf::ControlKind::Combo && d.ComboGetCount(c.id) > 0;
    }));
    if (id == pf::kNoId) {
        return false;
    }
    const int index = Below(d.ComboGetCount(id));
    Note("pick item " + std::to_string(index) + " \"" + d.ComboGetLBText(id, index) + "\" of " +
         std::to_string(id));
    pf::Robot::PickComboItem(d, id, index);
    return true;
}

bool Monkey::PickTree(pf::Dialog& d) {
    const std::vector<int> ids =
        Reachable(d, [](const pf::ControlTemplate& c) { return c.kind == pf::ControlKind::Tree; });
    if (ids.empty()) {
        return false;
    }
    const int id = ids.front();
    std::vector<pf::TreeItem> items;
    // Gathers the top-level items and their direct children into one list, so a parent is as
    // likely to be picked as a child.
    for (pf::TreeItem m = d.TreeGetRootItem(id); m; m = d.TreeGetNextSiblingItem(id, m)) {
        items.push_back(m);
        for (pf::TreeItem a = d.TreeGetChildItem(id, m); a; a = d.TreeGetNextSiblingItem(id, a)) {
            items.push_back(a);
        }
    }
    if (items.empty()) {
        return false;
    }
    const pf::TreeItem item = items[static_cast<size_t>(Below(static_cast<int>(items.size())))];
    // A top-level item has no parent; the trail then shows its text alone, without the "parent/"
    // in front.
    const pf::TreeItem parent = d.TreeGetParentItem(id, item);
    Note("pick tree item " + (parent ? d.TreeGetItemText(id, parent) + "/" : std::string()) +
         d.TreeGetItemText(id, item));
    pf::Robot::PickTreeItem(d, id, item);
    return true;
}

void Monkey::Leave(pf::Dialog& d, Kind kind) {
    const bool config = kind == Kind::Config;
    const std::vector<int> buttons = Reachable(d, [config](const pf::ControlTemplate& c) {
        return IsButtonKind(c.kind) && IsNavigation(c.id, config);
    });
    // The three extra choices are Enter, Escape and the close box, each as likely as a button.
    // With two buttons, 0 and 1 click them, 2 is Enter, 3 Escape and 4 the close box. Without a
    // reachable button the three remain.
    const int choice = Below(static_cast<int>(buttons.size()) + 3);
    if (choice < static_cast<int>(buttons.size())) {
        const int id = buttons[static_cast<size_t>(choice)];
        Note("click " + std::to_string(id));
        pf::Robot::Click(d, id);
    } else if (choice == static_cast<int>(buttons.size())) {
        Note("Enter");
        pf::Robot::PressEnter(d);
    } else if (choice == static_cast<int>(buttons.size()) + 1) {
        Note("Escape");
        pf::Robot::PressEscape(d);
    } else {
        Note("close box");
        pf::Robot::CloseWindow(d);
    }
}

void Monkey::Pass(uint64_t ms) {
    if (ms == 0) {
        return;
    }
    // Only time that passes with the start window on top can carry out a chaining request.
    const bool startOnTop = open_.size() == 1;
    if (startOnTop) {
        startWindowTicking_ = true;
    }
    // Timers may fire in here and open a window, whose whole Drive loop then runs before this call
    // returns.
    clock_.Advance(ms);
    if (startOnTop) {
        startWindowTicking_ = false;
    }
}

int Monkey::PickId(const std::vector<int>& ids) {
    return ids.empty() ? pf::kNoId : ids[static_cast<size_t>(Below(static_cast<int>(ids.size())))];
}

// Weighted draw: takes weights off `r` until it falls inside an entry. For r = 37, 37 - 20 = 17
// and 17 - 15 = 2, which is below 20, so the pause is 50 ms.
uint64_t Monkey::ShortPause() {
    int total = 0;
    for (const Weighted& w : kShortPauses) {
        total += w.weight;
    }
    int r = Below(total);
    for (const Weighted& w : kShortPauses) {
        if (r < w.weight) {
            return w.value;
        }
        r -= w.weight;
    }
    return 0;
}

void Monkey::Check() {
    std::vector<std::string> found;
    // Goes over the whole stack and not just the top, as an event in one window may break a rule
    // in a window beneath it.
    for (const pf::Dialog* d : open_) {
        Invariants::Window(*d, found);
    }
    const auto& messages = prompts_.Messages();
    // `messagesSeen_` lasts across calls, so a message box is judged and counted once, after the
    // event that showed it.
    for (; messagesSeen_ < messages.size(); ++messagesSeen_) {
        const std::string& text = messages[messagesSeen_].text;
        ++counts_["message"];
        if (!Invariants::AllowedMessage(text)) {
            found.push_back("a message box the program should not show: \"" + text + "\"");
        }
    }

    if (!open_.empty()) {
        const auto* mode = dynamic_cast<const ModeDialog*>(open_.back());
        if (mode != nullptr && mode->m_StatusBar.IsCreated()) {
            const std::string p2 = mode->m_StatusBar.GetPaneText(2);
            const std::string panes = mode->m_StatusBar.GetPaneText(0) + "|" +
                                      mode->m_StatusBar.GetPaneText(1) + "|" + p2;
            // Counted only when the panes have changed, so a finish text that stays on show
            // through several events counts once.
            if (panes != lastPanes_ && Invariants::IsDriveFinish(p2)) {
                ++counts_[std::string("finish ") + Name(KindOf(*mode))];
            }
            lastPanes_ = panes;
        }
    }

    for (const std::string& f : found) {
        problems_.push_back("after event " + std::to_string(events_) + ": " + f);
    }
}

// Called ahead of the action it describes, so the lines of a window opened by a click come after
// that click in the trail.
void Monkey::Note(std::string event) {
    const char* window = open_.empty() ? "-" : Name(KindOf(*open_.back()));
    trail_.push_back("#" + std::to_string(events_) + " t=" + std::to_string(clock_.NowMs()) + " " +
                     window + ": " + event);
    if (trail_.size() > kTrailLength) {
        trail_.pop_front();
    }
}

// Drive casts to MainDialog on the strength of Kind::Start, so that value must be returned for
// nothing but a MainDialog.
Monkey::Kind Monkey::KindOf(const pf::Dialog& d) {
    if (dynamic_cast<const MainDialog*>(&d) != nullptr) {
        return Kind::Start;
    }
    if (dynamic_cast<const ConfigDialog*>(&d) != nullptr) {
        return Kind::Config;
    }
    if (dynamic_cast<const BasicOpDialog*>(&d) != nullptr) {
        return Kind::BasicOp;
    }
    if (dynamic_cast<const InterpDialog*>(&d) != nullptr) {
        return Kind::Interp;
    }
    return Kind::Other;
}

// These texts are also parts of the keys in `counts_`, such as "open start window" in Run, so a
// changed text changes the keys.
const char* Monkey::Name(Kind kind) {
    switch (kind) {
        case Kind::Start:
            return "start window";
        case Kind::Config:
            return "Axis Configuration";
        case Kind::BasicOp:
            return "Basic Operation";
        case Kind::Interp:
            return "Interpolation";
        case Kind::Other:
            break;
    }
    return "other window";
}

}  // namespace pavo
