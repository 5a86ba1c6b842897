#include "platform/AccessibleNames.h"

#include <algorithm>
#include <map>

namespace pf {

namespace {

constexpr size_t kNone = static_cast<size_t>(-1);

// A static text with no id, or one with an id (to be moved or written) that ends in a colon as
// a label does; a static with an id and no colon shows a value.
bool IsLabel(const ControlTemplate& c) {
    const size_t last = c.text.find_last_not_of(' ');
    return c.kind == ControlKind::Static && last != std::string::npos &&
           (c.id == kNoId || c.text[last] == ':');
}

bool NeedsLabel(const ControlTemplate& c) {
    switch (c.kind) {
        case ControlKind::Edit:
        case ControlKind::Combo:
        case ControlKind::Tree:
        case ControlKind::Icon:
            return true;
        case ControlKind::Dial:
        case ControlKind::Progress:
            return c.text.empty();
        default:
            return false;
    }
}

bool OverlapX(const ControlTemplate& a, const ControlTemplate& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w;
}

bool SamePlace(const ControlTemplate& a, const ControlTemplate& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// Without the colon and the spaces a label ends with ("Encoder Mode :" reads "Encoder Mode").
std::string Clean(const std::string& label) {
    std::string s = AccessibleNames::Spoken(label);
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    s.erase(0, first);
    while (!s.empty() && (s.back() == ' ' || s.back() == ':')) {
        s.pop_back();
    }
    return s;
}

// The parts of a label that holds column headings spaced apart: "Servo on/off :    Axis1
// Axis2" is "Servo on/off :", "Axis1", "Axis2".
std::vector<std::string> Columns(const std::string& text) {
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < text.size()) {
        const size_t start = text.find_first_not_of(' ', i);
        if (start == std::string::npos) {
            break;
        }
        size_t end = text.find("  ", start);
        if (end == std::string::npos) {
            end = text.size();
        }
        parts.push_back(text.substr(start, end - start));
        i = end;
    }
    return parts;
}

// The label a control takes: for a lamp the one just under it, else the nearest before it.
size_t LabelOf(const std::vector<ControlTemplate>& controls, size_t i) {
    const ControlTemplate& c = controls[i];
    if (c.kind == ControlKind::Icon) {
        size_t next = i + 1;
        while (next < controls.size() && controls[next].kind == ControlKind::Icon &&
               SamePlace(controls[next], c)) {
            ++next;
        }
        if (next < controls.size() && IsLabel(controls[next]) &&
            controls[next].y >= c.y + c.h / 2 && OverlapX(controls[next], c)) {
            return next;
        }
    }
    for (size_t k = i; k-- > 0;) {
        if (IsLabel(controls[k])) {
            return k;
        }
    }
    return kNone;
}

// The nearest label above `c` that stands over it, other than `row`.
size_t HeadingOver(const std::vector<ControlTemplate>& controls, size_t i, size_t row) {
    const ControlTemplate& c = controls[i];
    size_t best = kNone;
    for (size_t k = 0; k < controls.size(); ++k) {
        const ControlTemplate& h = controls[k];
        if (k == row || !IsLabel(h) || h.y + h.h > c.y + 1 || !OverlapX(h, c)) {
            continue;
        }
        if (best == kNone || h.y > controls[best].y) {
            best = k;
        }
    }
    return best;
}

}  // namespace

std::string AccessibleNames::Spoken(const std::string& caption) {
    std::string out;
    out.reserve(caption.size());
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size()) {
            ++i;
        }
        out += caption[i];
    }
    return out;
}

std::vector<size_t> AccessibleNames::StackLeads(const DialogTemplate& tmpl) {
    const auto& controls = tmpl.controls;
    std::vector<size_t> leads(controls.size(), kNotStacked);
    for (size_t i = 0; i < controls.size(); ++i) {
        if (controls[i].kind != ControlKind::Icon) {
            continue;
        }
        leads[i] = i;
        if (i > 0 && controls[i - 1].kind == ControlKind::Icon &&
            SamePlace(controls[i - 1], controls[i])) {
            leads[i] = leads[i - 1];
        }
    }
    return leads;
}

LampState AccessibleNames::StateOf(int iconResource) {
    switch (iconResource) {
        case 141:
            return LampState::NoAxis;  // grey: no axis chosen
        case 142:
        case 148:
            return LampState::Off;  // unlit
        case 144:
        case 151:
        case 152:
        case 153:
            return LampState::On;  // lit red, green, orange
        default:
            return LampState::NotALamp;
    }
}

std::vector<std::string> AccessibleNames::Names(const DialogTemplate& tmpl) {
    const auto& controls = tmpl.controls;
    const std::vector<size_t> leads = StackLeads(tmpl);
    std::vector<std::string> names(controls.size());

    // Which controls each label serves; a lamp counts once however many icons it has.
    std::map<size_t, std::vector<size_t>> served;
    std::vector<size_t> labelOf(controls.size(), kNone);
    for (size_t i = 0; i < controls.size(); ++i) {
        if (!NeedsLabel(controls[i]) || (leads[i] != kNotStacked && leads[i] != i)) {
            continue;
        }
        labelOf[i] = LabelOf(controls, i);
        if (labelOf[i] != kNone) {
            served[labelOf[i]].push_back(i);
        }
    }
    for (auto& [label, users] : served) {
        const std::string& text = controls[label].text;
        if (users.size() == 1) {
            names[users.front()] = Clean(text);
            continue;
        }
        const std::vector<std::string> columns = Columns(text);
        if (columns.size() == users.size() + 1) {
            std::vector<size_t> byX = users;
            std::stable_sort(byX.begin(), byX.end(),
                             [&](size_t a, size_t b) { return controls[a].x < controls[b].x; });
            for (size_t k = 0; k < byX.size(); ++k) {
                names[byX[k]] = Clean(columns[0]) + " " + Clean(columns[k + 1]);
            }
            continue;
        }
        for (size_t i : users) {
            const size_t heading = HeadingOver(controls, i, label);
            names[i] = Clean(text);
            if (heading != kNone) {
                names[i] += " " + Clean(controls[heading].text);
            }
        }
    }

    // Names still repeated among controls of one kind add the option they belong to.
    std::map<std::pair<ControlKind, std::string>, std::vector<size_t>> seen;
    for (size_t i = 0; i < controls.size(); ++i) {
        if (!names[i].empty()) {
            seen[{controls[i].kind, names[i]}].push_back(i);
        }
    }
    for (const auto& [key, same] : seen) {
        if (same.size() < 2) {
            continue;
        }
        for (size_t i : same) {
            for (size_t k = labelOf[i] != kNone ? labelOf[i] : i; k-- > 0;) {
                const ControlKind kind = controls[k].kind;
                if (kind == ControlKind::Check || kind == ControlKind::Radio) {
                    names[i] = Clean(controls[k].text) + " " + names[i];
                    break;
                }
            }
        }
    }

    // Every icon of a lamp is read by the lamp's name.
    for (size_t i = 0; i < controls.size(); ++i) {
        if (leads[i] != kNotStacked) {
            names[i] = names[leads[i]];
        }
    }
    return names;
}

}  // namespace pf
