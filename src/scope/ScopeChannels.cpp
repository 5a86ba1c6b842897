/*
 * Shows a TraceChoice in check boxes and edits and writes each change straight back into it.
 * ShowChoice copies the choice to the controls with showing_ set, so that edit notices arriving
 * meanwhile are not taken for typing; OnClicked and OnEditChange carry changes the other way.
 * Those changes end in Changed, which brings the enabled state up to date before it runs
 * onChanged. Control ids are computed from axis and channel, so the handlers find a control by
 * trying the ids in turn.
 */
#include "scope/ScopeChannels.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "platform/Prompts.h"

namespace pavo {

namespace {

ScopeChannel ChannelAt(int c) {
    return static_cast<ScopeChannel>(c);
}

// Text on its way to a number: nothing yet, a sign, a point, an exponent not yet written.
bool BeingTyped(const std::string& text) {
    // strtod rejects these, and TakeNumber would put the old value back after the first key, so
    // "-5" could never be typed.
    if (text.empty() || text == "-" || text == "+" || text == "." || text == "-." || text == "+.") {
        return true;
    }
    // An exponent begun after a digit or a point: "1e", "2.5e-".
    const auto exponent = [](char ch) { return ch == 'e' || ch == 'E'; };
    const auto digit = [](char ch) {
        return std::isdigit(static_cast<unsigned char>(ch)) || ch == '.';
    };
    const size_t n = text.size();
    // For "1e" strtod reads the 1 and stops at the e; the text left over would make TakeNumber
    // refuse it before the exponent's digits arrive.
    if (n >= 2 && exponent(text[n - 1]) && digit(text[n - 2])) {
        return true;
    }
    return n >= 3 && (text[n - 1] == '-' || text[n - 1] == '+') && exponent(text[n - 2]) &&
           digit(text[n - 3]);
}

}  // namespace

ScopeChannels::ScopeChannels(TraceChoice& choice) : pf::ToolWindow(kTemplate), choice_(choice) {}

void ScopeChannels::SetAxes(const std::array<std::string, kScopeAxes>& letters,
                            const std::array<pf::Color, kScopeAxes>& colors) {
    if (letters == letters_ && colors == colors_) {
        return;  // the edits keep what is being typed in them
    }
    letters_ = letters;
    colors_ = colors;
    if (IsWindowOpen()) {
        ShowChoice();
    }
}

bool ScopeChannels::OnInitDialog() {
    ShowChoice();
    return true;
}

void ScopeChannels::ShowChoice() {
    showing_ = true;
    for (int a = 0; a < kScopeAxes; ++a) {
        const std::string& letter = letters_[size_t(a)];
        // A column without an axis is named by its place, so each control keeps a name of
        // its own.
        const std::string column = letter.empty() ? "Column " + std::to_string(a + 1) : letter;
        // Ids step by 32 per column: column 1 has its axis box at 1432, and the scale edit of its
        // channel 2 is 1432 + 21 + 2 = 1455.
        const int axisId = IDC_AXIS + kColumn * a;
        SetItemText(axisId, letter.empty() ? column + ": no axis" : "Axis " + letter);
        SetCheck(axisId, choice_.AxisShown(a) ? 1 : 0);
        for (int c = 0; c < kScopeChannels; ++c) {
            const ScopeChannel channel = ChannelAt(c);
            const std::string name = column + " " + std::string(ChannelInfo(channel).name);
            SetCheck(ShownId(a, channel), choice_.At(a, channel).shown ? 1 : 0);
            SetItemAccessibleName(ShownId(a, channel), name + " shown");
            SetItemColor(SwatchId(a, channel), colors_[size_t(a)]);
            // Only these channels have edits. For channel 5 the scale id would be 21 + 5 = 26 into
            // the column, which is already the offset edit of channel 0.
            if (c < kAnalogue) {
                SetItemText(ScaleId(a, channel), TraceNumber(choice_.At(a, channel).scale));
                SetItemText(OffsetId(a, channel), TraceNumber(choice_.At(a, channel).offset));
                SetItemAccessibleName(ScaleId(a, channel), name + " scale");
                SetItemAccessibleName(OffsetId(a, channel), name + " offset");
            }
        }
    }
    SetCheck(IDC_AUTO_SCALE, choice_.autoScale ? 1 : 0);
    showing_ = false;
    UpdateEnabled();
}

// A scale or offset edit is enabled only when its axis is followed and shown, its own channel is
// shown and auto scale is off. Channel boxes depend on the axis alone, so a hidden channel can be
// ticked again.
void ScopeChannels::UpdateEnabled() {
    for (int a = 0; a < kScopeAxes; ++a) {
        const bool followed = !letters_[size_t(a)].empty();
        const bool shown = followed && choice_.AxisShown(a);
        EnableItem(IDC_AXIS + kColumn * a, followed);
        for (int c = 0; c < kScopeChannels; ++c) {
            const ScopeChannel channel = ChannelAt(c);
            EnableItem(ShownId(a, channel), shown);
            if (c < kAnalogue) {
                // Fitted traces take no scale of their own.
                const bool scaled = shown && !choice_.autoScale && choice_.At(a, channel).shown;
                EnableItem(ScaleId(a, channel), scaled);
                EnableItem(OffsetId(a, channel), scaled);
            }
        }
    }
}

void ScopeChannels::Changed() {
    UpdateEnabled();
    if (onChanged) {
        onChanged();
    }
}

void ScopeChannels::OnClicked(int id) {
    if (id == IDC_AUTO_SCALE) {
        choice_.autoScale = GetCheck(IDC_AUTO_SCALE) == 1;
        Changed();
        return;
    }
    if (id == IDC_RESET) {
        choice_.Reset();
        // The controls are rewritten under showing_, which silences their edit notices, so Changed
        // has to be called separately to tell the listener.
        ShowChoice();
        Changed();
        return;
    }
    if (id == IDC_CLOSE || id == pf::IDCANCEL) {
        Close();
        return;
    }
    if (id == pf::IDOK) {
        return;  // Enter in an edit: its value is taken as it is typed
    }
    for (int a = 0; a < kScopeAxes; ++a) {
        if (id == IDC_AXIS + kColumn * a) {
            choice_.ShowAxis(a, GetCheck(id) == 1);
            Changed();
            return;
        }
        for (int c = 0; c < kScopeChannels; ++c) {
            if (id == ShownId(a, ChannelAt(c))) {
                choice_.At(a, ChannelAt(c)).shown = GetCheck(id) == 1;
                Changed();
                return;
            }
        }
    }
    pf::ToolWindow::OnClicked(id);
}

void ScopeChannels::OnEditChange(int id) {
    if (showing_) {
        return;
    }
    for (int a = 0; a < kScopeAxes; ++a) {
        for (int c = 0; c < kAnalogue; ++c) {
            // A reference into the choice, so TakeNumber stores the new value directly where the
            // scope's settings are kept.
            TraceChoice::Channel& channel = choice_.At(a, ChannelAt(c));
            if (id == ScaleId(a, ChannelAt(c))) {
                TakeNumber(id, channel.scale, TraceChoice::kMaxScale);
                return;
            }
            if (id == OffsetId(a, ChannelAt(c))) {
                TakeNumber(id, channel.offset, TraceChoice::kMaxOffset);
                return;
            }
        }
    }
}

// Stores a value only when the text is a complete, finite number within the bound. While the text
// is unfinished the last good value stays in force and the edit is left untouched.
void ScopeChannels::TakeNumber(int id, double& value, double bound) {
    const std::string text = GetItemText(id);
    if (BeingTyped(text)) {
        return;
    }
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The end pointer must reach the terminator, which refuses "12x", and the finite test refuses
    // "inf", "nan" and overflow such as "1e999".
    if (end == text.c_str() || *end != '\0' || !std::isfinite(v)) {
        // Not a number: the value it had stays, and says so.
        pf::MessageBeep();
        SetItemText(id, TraceNumber(value));
        return;
    }
    if (std::abs(v) > bound) {
        pf::MessageBeep();
        SetItemText(id, TraceNumber(v < 0 ? -bound : bound));  // comes back here in range
        return;
    }
    // Text that reads as the same number, "2" turned into "2.0", is no change and does not run
    // onChanged.
    if (v != value) {
        value = v;
        Changed();
    }
}

}  // namespace pavo
