/*
 * Carries trigger settings between the dialog's controls and the scope. OnInitDialog fills the
 * lists and shows the scope's present settings; Arm sends the controls through Read, which checks
 * them and reports the first problem on the message line, and then to the scope. ConditionOf and
 * ChoiceOf translate between positions in a channel list and conditions, so the order of the two
 * tables here must match that list. The scope owns the captures and the reference, and Refresh
 * reads the captures back after each button handled here.
 */
#include "scope/ScopeTriggerWindow.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "scope/ScopeWindow.h"

namespace pavo {

namespace {

using W = ScopeTriggerWindow;
using When = ScopeTrigger::Condition::When;

// The control ids of one condition, so that the same loops serve both.
struct Row {
    int axis, channel, edge, level;
};
constexpr Row kRows[2] = {
    {W::IDC_COND1_AXIS, W::IDC_COND1_CHANNEL, W::IDC_COND1_EDGE, W::IDC_COND1_LEVEL},
    {W::IDC_COND2_AXIS, W::IDC_COND2_CHANNEL, W::IDC_COND2_EDGE, W::IDC_COND2_LEVEL},
};

// The inputs of the channel list, after "(none)".
constexpr uint16_t kInputs[] = {KV4MX_DI_DRIVE,    KV4MX_DI_LIMIT_PLUS, KV4MX_DI_LIMIT_MINUS,
                                KV4MX_DI_HOME,     KV4MX_DI_ALARM,      KV4MX_DI_INP,
                                KV4MX_DI_EMERGENCY};
// Position 0 is "(none)", 1 to 7 are the inputs and 8 to 12 the analogue channels, which makes the
// 13 of kChannelChoices. Adding to either table means changing that constant and the dialog's list
// too.
constexpr int kInputCount = int(sizeof kInputs / sizeof kInputs[0]);
// The analogue channels after them.
constexpr ScopeChannel kAnalogue[] = {ScopeChannel::Speed, ScopeChannel::Acceleration,
                                      ScopeChannel::FollowingError, ScopeChannel::Command,
                                      ScopeChannel::Encoder};

// The whole text must be a number: "1.5x", "1,5" and a leading space are all refused. from_chars
// also accepts "inf" and "nan", hence the test for a finite value.
std::optional<double> Number(const std::string& text) {
    double v = 0;
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, v);
    if (text.empty() || r.ec != std::errc() || r.ptr != end || !std::isfinite(v)) {
        return std::nullopt;
    }
    return v;
}

// Large values may come out in exponent form, such as 1e+06 for a million, which Number reads
// back.
std::string Text(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

}  // namespace

ScopeTriggerWindow::ScopeTriggerWindow(ScopeWindow& scope)
    : pf::ToolWindow(kTemplate), scope_(scope) {}

// Choice 3 is kInputs[2]; choice 9 is kAnalogue[1], the acceleration. The level is used for
// analogue channels only, and an index outside the list gives nothing.
std::optional<ScopeTrigger::Condition> ScopeTriggerWindow::ConditionOf(int index, int axis,
                                                                       bool falling, double level) {
    if (index <= 0 || index >= kChannelChoices) {
        return std::nullopt;
    }
    ScopeTrigger::Condition c;
    c.axis = axis;
    c.when = falling ? When::Falls : When::Rises;
    if (index <= kInputCount) {
        c.input = kInputs[index - 1];
    } else {
        c.channel = kAnalogue[index - 1 - kInputCount];
        c.level = level;
    }
    return c;
}

// The reverse of ConditionOf. An input that is not in the list, such as KV4MX_DI_NEAR_HOME, gives
// 0; the test of `c.input` in the second loop keeps it from being shown as the condition's unused
// channel.
int ScopeTriggerWindow::ChoiceOf(const ScopeTrigger::Condition& c) {
    for (int i = 0; i < kInputCount; ++i) {
        if (c.input == kInputs[i]) {
            return i + 1;
        }
    }
    for (int i = 0; c.input == 0 && i < int(sizeof kAnalogue / sizeof kAnalogue[0]); ++i) {
        if (c.channel == kAnalogue[i]) {
            return kInputCount + 1 + i;
        }
    }
    return 0;
}

bool ScopeTriggerWindow::OnInitDialog() {
    for (int k = 0; k < 2; ++k) {
        const std::string n = "Condition " + std::to_string(k + 1);
        SetItemAccessibleName(kRows[k].axis, n + " axis");
        SetItemAccessibleName(kRows[k].channel, n + " channel");
        SetItemAccessibleName(kRows[k].edge, n + " edge or direction");
        SetItemAccessibleName(kRows[k].level, n + " level");
    }
    SetItemText(IDC_FILE, file_);
    // Refresh must come before Show, because it fills the axis lists in which Show then selects an
    // entry.
    Refresh();
    Show(scope_.TriggerSettings());
    return true;
}

void ScopeTriggerWindow::Show(const ScopeTrigger::Settings& s) {
    ComboSetCurSel(IDC_MODE, int(s.mode));
    ComboSetCurSel(IDC_COMBINE, s.all ? 1 : 0);
    SetItemText(IDC_WINDOW, Text(s.windowS));
    SetItemText(IDC_PRE, Text(std::round(s.prePercent)));
    for (size_t k = 0; k < 2; ++k) {
        const ScopeTrigger::Condition* c = k < s.conditions.size() ? &s.conditions[k] : nullptr;
        ComboSetCurSel(kRows[k].channel, c != nullptr ? ChoiceOf(*c) : 0);
        ComboSetCurSel(kRows[k].axis, c != nullptr ? c->axis : 0);
        // The edge list is used as two choices: Falls selects the second, and every other kind of
        // condition shows as the first.
        ComboSetCurSel(kRows[k].edge, c != nullptr && c->when == When::Falls ? 1 : 0);
        SetItemText(kRows[k].level, c != nullptr ? Text(c->level) : "0");
    }
}

void ScopeTriggerWindow::Refresh() {
    if (!IsWindowOpen()) {
        return;
    }
    const WorkTarget& shown = scope_.Shown();
    for (const Row& row : kRows) {
        // Emptying the list loses its selection, so it is saved and put back. A list with nothing
        // selected gives -1, which becomes the first axis.
        const int sel = std::max(ComboGetCurSel(row.axis), 0);
        ComboResetContent(row.axis);
        for (size_t i = 0; i < kScopeAxes; ++i) {
            // An axis without a letter still takes a place, so that a position in the list equals
            // the scope axis number.
            ComboAddString(row.axis, shown.letters[i].empty() ? "-" : shown.letters[i]);
        }
        ComboSetCurSel(row.axis, sel);
    }
    const size_t count = scope_.AnyTrigger().Captures().size();
    ComboResetContent(IDC_CAPTURES);
    for (size_t i = 0; i < count; ++i) {
        ComboAddString(IDC_CAPTURES, scope_.CaptureName(i));
    }
    const auto shownCapture = scope_.ShownCapture();
    ComboSetCurSel(IDC_CAPTURES, shownCapture ? int(*shownCapture) : -1);
    EnableItem(IDC_FORCE, scope_.Triggering());
}

std::optional<ScopeTrigger::Settings> ScopeTriggerWindow::Read() {
    ScopeTrigger::Settings s;
    // The list's order must be that of the Mode enum, since the position is cast straight to it;
    // no selection (-1) becomes Single.
    s.mode = static_cast<ScopeTrigger::Mode>(std::clamp(ComboGetCurSel(IDC_MODE), 0, 2));
    s.all = ComboGetCurSel(IDC_COMBINE) == 1;
    const auto window = Number(GetItemText(IDC_WINDOW));
    const double longest = scope_.LongestWindowS();
    if (!window || *window < 0.01 || *window > longest) {
        Say("Window (s) must be a number from 0.01 to " + Text(longest) + ".");
        return std::nullopt;
    }
    s.windowS = *window;
    const auto pre = Number(GetItemText(IDC_PRE));
    if (!pre || *pre < 0 || *pre > 100) {
        Say("Pre-trigger (%) must be a whole number from 0 to 100.");
        return std::nullopt;
    }
    s.prePercent = *pre;
    for (int k = 0; k < 2; ++k) {
        const int choice = ComboGetCurSel(kRows[k].channel);
        if (choice <= 0) {
            // A condition set to "(none)" is left out, so condition 2 used alone becomes the first
            // in the settings.
            continue;
        }
        // For an input the level box is not read, so whatever it holds cannot stop the arming.
        std::optional<double> level = 0.0;
        if (choice > kInputCount) {
            level = Number(GetItemText(kRows[k].level));
            if (!level) {
                Say("Condition " + std::to_string(k + 1) + ": the level must be a number.");
                return std::nullopt;
            }
        }
        const int axis = std::clamp(ComboGetCurSel(kRows[k].axis), 0, kScopeAxes - 1);
        // An axis number of 0 marks a place in the scope that follows no axis.
        if (scope_.Shown().axes[size_t(axis)] == 0) {
            Say("Condition " + std::to_string(k + 1) + ": the scope follows no such axis.");
            return std::nullopt;
        }
        // The result is dereferenced unchecked: `choice` is above 0 here, and the list must hold
        // no more than kChannelChoices entries.
        s.conditions.push_back(
            *ConditionOf(choice, axis, ComboGetCurSel(kRows[k].edge) == 1, *level));
    }
    // Auto can run without conditions because its timeout alone starts captures.
    if (s.conditions.empty() && s.mode != ScopeTrigger::Mode::Auto) {
        Say("Choose a channel for condition 1 (Auto mode alone runs without one).");
        return std::nullopt;
    }
    return s;
}

void ScopeTriggerWindow::Say(const std::string& text) {
    SetItemText(IDC_MESSAGE, text);
}

void ScopeTriggerWindow::OnClicked(int id) {
    std::string error;
    // Read before the switch because the file actions below use it, and kept so that OnInitDialog
    // can put it back when the window is opened again.
    file_ = GetItemText(IDC_FILE);
    switch (id) {
        case IDC_ARM:
            if (const auto s = Read()) {
                if (scope_.ArmTrigger(*s, error)) {
                    Say("Armed: " + ScopeTrigger::Describe(*s, scope_.Shown().letters) + ".");
                } else {
                    Say(error);
                }
            }
            break;
        case IDC_FORCE:
            scope_.ForceTrigger();
            break;
        case IDC_OPEN:
            Say(scope_.OpenCapture(file_, error) ? "Showing the capture in " + file_ + "." : error);
            break;
        case IDC_REFERENCE_FILE:
            Say(scope_.ReferenceFromFile(file_, error) ? "The reference is " + file_ + "." : error);
            break;
        case IDC_SET_REFERENCE:
            Say(scope_.SetReference(error) ? "The capture on screen is the reference." : error);
            break;
        case IDC_CLEAR_REFERENCE:
            scope_.ClearReference();
            Say("No reference.");
            break;
        default:
            pf::ToolWindow::OnClicked(id);
            return;
    }
    // The actions above can change the captures, the one shown and whether Force applies.
    Refresh();
}

void ScopeTriggerWindow::OnComboSelChange(int id) {
    // A list with no selection gives -1, which as a size_t would be a huge index.
    if (id == IDC_CAPTURES && ComboGetCurSel(IDC_CAPTURES) >= 0) {
        scope_.ShowCapture(size_t(ComboGetCurSel(IDC_CAPTURES)));
    }
}

}  // namespace pavo
