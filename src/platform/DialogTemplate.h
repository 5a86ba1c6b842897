#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

// Control kinds a dialog template may hold.
enum class ControlKind {
    Edit,      // single-line edit
    Combo,     // drop-down-list combo box
    Button,    // push button
    Check,     // auto check box
    Radio,     // auto radio button; groups start at a control with Style::Group
    Group,     // group box with a caption
    Static,    // static text
    Icon,      // static icon showing `resource`
    Picture,   // static picture showing bitmap `resource`
    Tree,      // tree view
    Dial,      // round knob with kDialDetents notches a turn, turning on past the top
    Progress,  // bar filling from 0 to kProgressFull; its text names it and is not drawn
};

constexpr int kDialDetents = 24;
constexpr int kProgressFull = 1000;  // a progress bar's value counts in thousandths

// Style bits of a control template.
namespace style {
constexpr uint32_t Hidden = 1u << 0;
constexpr uint32_t Disabled = 1u << 1;
constexpr uint32_t Right = 1u << 2;     // right-aligned text
constexpr uint32_t Digits = 1u << 3;    // edit refuses typed non-digits
constexpr uint32_t ReadOnly = 1u << 4;  // edit
constexpr uint32_t TabStop = 1u << 5;
constexpr uint32_t Group = 1u << 6;    // starts a new group (radio grouping, tab groups)
constexpr uint32_t Default = 1u << 7;  // default push button
constexpr uint32_t Scroll = 1u << 8;   // label: a scroll bar when the text outgrows it
}  // namespace style

// Controls with no identifier of their own (labels, boxes, pictures) use this one.
constexpr int kNoId = -1;

struct ControlTemplate {
    ControlKind kind = ControlKind::Static;
    int id = kNoId;
    std::string text;
    int x = 0, y = 0, w = 0, h = 0;  // dialog units
    uint32_t styles = 0;
    std::vector<std::string> items;  // combo box initial list
    int resource = 0;                // icon or bitmap number (Icon, Picture)
};

// A dialog template: caption, size in dialog units, font, and the controls in tab order.
struct DialogTemplate {
    int id = 0;
    std::string caption;
    int width = 0, height = 0;  // dialog units
    std::string font = "MS Shell Dlg";
    int pointSize = 8;
    std::vector<ControlTemplate> controls;
};

// Raised for a template that cannot be used; the message names the template and the control.
class TemplateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses a template in the JSON form kept in src/res and checks it: known kinds and
// styles, no duplicate id, every icon or bitmap number present among the resources.
// `name` is used in messages ("dialog 156").
DialogTemplate ParseDialogTemplate(std::string_view json, std::string_view name);

// The template with resource number `id`, parsed from the embedded resources on first use.
const DialogTemplate& FindDialogTemplate(int id);

// Parses every embedded template and checks every resource they name; throws TemplateError.
void ValidateResources();

// True when an icon or bitmap with this resource number is embedded.
bool HasImageResource(int number);

}  // namespace pf
