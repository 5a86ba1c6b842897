// What assistive technology reads in a dialog: names from the template's labels, lamps with
// their state, radio buttons as radios, nothing hidden.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ModalRun.h"
#include "ProbeDialog.h"
#include "platform/AccessibleNames.h"
#include "platform/testing/AccessibilityProbe.h"

namespace pavo {
namespace {

using pf::AccessibilityProbe;

// A row label before three edits under column headings, one label holding its column
// headings, two fields with the same label under different check boxes, a display static, a
// lamp with its label under it, a hidden button and one of no size.
constexpr std::string_view kForm = R"({
  "id": 903, "caption": "Names", "size": [300, 200],
  "font": {"face": "MS Shell Dlg", "size": 8},
  "controls": [
    {"kind": "static", "id": 70, "text": "0", "rect": [150, 5, 40, 8]},
    {"kind": "edit",   "id": 13, "rect": [200, 3, 40, 12]},
    {"kind": "static", "text": "Speed (PPS) :", "rect": [5, 5, 50, 8]},
    {"kind": "edit",   "id": 10, "rect": [60, 3, 40, 12], "styles": ["tabstop"]},
    {"kind": "static", "text": "Axis1", "rect": [60, 20, 40, 8]},
    {"kind": "static", "text": "Axis2", "rect": [105, 20, 40, 8]},
    {"kind": "static", "text": "Position :", "rect": [5, 32, 50, 8]},
    {"kind": "edit",   "id": 11, "rect": [60, 30, 40, 12], "styles": ["readonly"]},
    {"kind": "edit",   "id": 12, "rect": [105, 30, 40, 12], "styles": ["readonly"]},
    {"kind": "check",  "id": 40, "text": "Enable &INP", "rect": [5, 50, 60, 10]},
    {"kind": "static", "text": "Logic", "rect": [15, 64, 30, 8]},
    {"kind": "combo",  "id": 20, "rect": [50, 62, 40, 12], "items": ["Low", "High"]},
    {"kind": "check",  "id": 41, "text": "Enable ALM", "rect": [5, 80, 60, 10]},
    {"kind": "static", "text": "Logic", "rect": [15, 94, 30, 8]},
    {"kind": "combo",  "id": 21, "rect": [50, 92, 40, 12], "items": ["Low", "High"]},
    {"kind": "static", "text": "Servo :      A1      A2", "rect": [150, 110, 140, 8]},
    {"kind": "icon",   "id": 80, "icon": 144, "rect": [200, 122, 20, 20], "styles": ["hidden"]},
    {"kind": "icon",   "id": 81, "icon": 142, "rect": [200, 122, 20, 20]},
    {"kind": "icon",   "id": 82, "icon": 144, "rect": [250, 122, 20, 20], "styles": ["hidden"]},
    {"kind": "icon",   "id": 83, "icon": 142, "rect": [250, 122, 20, 20]},
    {"kind": "icon",   "id": 84, "icon": 152, "rect": [150, 150, 20, 20], "styles": ["hidden"]},
    {"kind": "icon",   "id": 85, "icon": 148, "rect": [150, 150, 20, 20]},
    {"kind": "static", "text": "LMT+", "rect": [152, 171, 20, 8]},
    {"kind": "radio",  "id": 50, "text": "&Fast", "rect": [5, 110, 40, 10], "styles": ["group"]},
    {"kind": "button", "id": 30, "text": "Secret", "rect": [5, 130, 40, 14], "styles": ["hidden"]},
    {"kind": "button", "id": 31, "text": "Flat", "rect": [5, 150, 0, 0]},
    {"kind": "button", "id": 1, "text": "OK", "rect": [5, 170, 40, 14]}
  ]
})";

// Names returns one entry for each control in template order, so names[i] belongs to controls[i],
// and the loop rekeys them by id. Controls without an id are skipped, because they share kNoId and
// would overwrite one another in the map.
TEST(AccessibleNames, FollowTheLabelsRowsAndColumnsOfTheTemplate) {
    const pf::DialogTemplate tmpl = pf::ParseDialogTemplate(kForm, "names");
    const std::vector<std::string> names = pf::AccessibleNames::Names(tmpl);
    std::map<int, std::string> byId;
    for (size_t i = 0; i < tmpl.controls.size(); ++i) {
        if (tmpl.controls[i].id != pf::kNoId) {
            byId[tmpl.controls[i].id] = names[i];
        }
    }
    EXPECT_EQ(byId[10], "Speed (PPS)") << "the label before it, without its colon";
    // The label "Position :" stands left of both edits in the same row, so alone it would name two
    // fields alike. The headings settle it by their left edge: Axis1 and edit 11 both start at 60,
    // Axis2 and edit 12 at 105.
    EXPECT_EQ(byId[11], "Position Axis1") << "a row label shared: the column heading added";
    EXPECT_EQ(byId[12], "Position Axis2");
    // Both combos have "Logic" to their left. The name is completed by the check box above that
    // stands further out, at x 5 against 15, and its & mark is dropped.
    EXPECT_EQ(byId[20], "Enable INP Logic") << "a repeated name: the check box it belongs to";
    EXPECT_EQ(byId[21], "Enable ALM Logic");
    // Static 70 ends at x 190, just left of edit 13 at 200, and would label it by position alone.
    // Its id marks it as a field the program writes, so its "0" must not become a name.
    EXPECT_EQ(byId[13], "") << "a display static (with an id) labels nothing";
    // One static spans both lamps. The part before the colon is the row name, and A1 or A2 is
    // chosen by which heading stands above the icon, at x 200 or 250.
    EXPECT_EQ(byId[80], "Servo A1") << "column headings inside the label";
    EXPECT_EQ(byId[81], "Servo A1") << "every icon of a lamp";
    EXPECT_EQ(byId[83], "Servo A2");
    // The icon's rectangle ends at y 170 and the static starts at 171, so the label is looked for
    // below a lamp as well as beside or above it.
    EXPECT_EQ(byId[84], "LMT+") << "a lamp's label stands under it";
    EXPECT_EQ(byId[30], "") << "a captioned control is read by its caption";
}

// The state is derived from the icon number alone. Several numbers share a state, and an icon
// outside the lamp set gets NotALamp rather than Off, so an ordinary picture is not read as a lamp
// that is out.
TEST(AccessibleNames, LampStatesOfTheLampIcons) {
    using pf::LampState;
    EXPECT_EQ(pf::AccessibleNames::StateOf(148), LampState::Off);
    EXPECT_EQ(pf::AccessibleNames::StateOf(142), LampState::Off);
    for (int lit : {144, 151, 152, 153}) {
        EXPECT_EQ(pf::AccessibleNames::StateOf(lit), LampState::On) << lit;
    }
    EXPECT_EQ(pf::AccessibleNames::StateOf(141), LampState::NoAxis);
    EXPECT_EQ(pf::AccessibleNames::StateOf(130), LampState::NotALamp);
}

// This lamp is two icon controls on one rectangle, 84 with icon 152 and 85 with icon 148, of which
// the window shows one at a time. The test switches them and expects a single node whose value
// changes.
TEST(AccessibleDialog, ALampIsOneNamedImageWhoseStateFollowsTheShownIcon) {
    ProbeDialog dlg(kForm);
    RunModal<ProbeDialog>(dlg, [](ProbeDialog& d) {
        // Walks the tree afresh on each call, so it counts what is exposed at that moment. The
        // role is tested too, because the static label under the lamp carries the same text.
        const auto count = [&] {
            int n = 0;
            for (const pf::AccessibleNode& node : AccessibilityProbe::Walk(d)) {
                n += node.name == "LMT+" && node.role == "graphic" ? 1 : 0;
            }
            return n;
        };
        pf::AccessibleNode lamp = AccessibilityProbe::Find(d, "LMT+");
        ASSERT_EQ(lamp.role, "graphic");
        EXPECT_EQ(lamp.value, "off");
        EXPECT_FALSE(lamp.checked);
        EXPECT_EQ(count(), 1);

        // Icon 152 counts as On and 148 as Off, so showing 84 and hiding 85 must turn the value
        // from "off" to "on".
        d.ShowItem(84, true);  // lit, as the window lights a lamp
        d.ShowItem(85, false);
        lamp = AccessibilityProbe::Find(d, "LMT+");
        EXPECT_EQ(lamp.value, "on");
        EXPECT_TRUE(lamp.checked);
        EXPECT_GT(lamp.width, 0);
        EXPECT_EQ(count(), 1) << "still one lamp, not one image per icon";

        // Control 84 is still the one shown, but now with an icon that means Off. The state must
        // therefore come from the current icon, not from which control is visible or from the
        // template.
        d.SetItemIcon(84, 148);
        EXPECT_EQ(AccessibilityProbe::Find(d, "LMT+").value, "off") << "its icon replaced";
    });
}

TEST(AccessibleDialog, RadiosAreRadiosAndHiddenOrFlatControlsAreNotThere) {
    ProbeDialog dlg(kForm);
    RunModal<ProbeDialog>(dlg, [](ProbeDialog& d) {
        d.SetCheck(50, 1);
        const pf::AccessibleNode radio = AccessibilityProbe::Find(d, "Fast");
        EXPECT_EQ(radio.role, "radio button");
        EXPECT_TRUE(radio.checked);
        // Find answers with an empty role when no node has the name. Control 30 is missing because
        // it is hidden, 31 because its rectangle is 0 by 0.
        EXPECT_EQ(AccessibilityProbe::Find(d, "Secret").role, "");
        EXPECT_EQ(AccessibilityProbe::Find(d, "Flat").role, "");
        // Showing the same button makes it appear, which proves that its hidden state kept it out
        // before.
        d.ShowItem(30, true);
        EXPECT_EQ(AccessibilityProbe::Find(d, "Secret").role, "push button");

        // A combo has no caption, so it is found by the name worked out from its label and check
        // box. Its value is the selected text: index 1 of Low and High.
        const pf::AccessibleNode combo = AccessibilityProbe::Find(d, "Enable ALM Logic");
        EXPECT_EQ(combo.role, "combo box");
        d.ComboSetCurSel(21, 1);
        EXPECT_EQ(AccessibilityProbe::Find(d, "Enable ALM Logic").value, "High");
    });
}

}  // namespace
}  // namespace pavo
