// Progress bars: their value in thousandths held inside its range, their names as assistive
// technology reads them, and the share they show fitting the bar.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "ModalRun.h"
#include "ProbeDialog.h"
#include "platform/testing/AccessibilityProbe.h"
#include "platform/testing/TextFitProbe.h"

namespace pavo {
namespace {

using pf::AccessibilityProbe;

// A bar named by the label before it, one named by its own text, one too low and one too
// narrow for "100 %", and a button that is no bar.
constexpr std::string_view kForm = R"({
  "id": 904, "caption": "Bars", "size": [200, 100],
  "font": {"face": "MS Shell Dlg", "size": 8},
  "controls": [
    {"kind": "static", "text": "Upload :", "rect": [5, 5, 40, 8]},
    {"kind": "progress", "id": 60, "rect": [50, 4, 120, 10]},
    {"kind": "progress", "id": 61, "text": "Run progress", "rect": [50, 20, 120, 10]},
    {"kind": "progress", "id": 62, "text": "Low", "rect": [50, 36, 120, 3]},
    {"kind": "progress", "id": 63, "text": "Narrow", "rect": [50, 44, 8, 10]},
    {"kind": "button", "id": 1, "text": "OK", "rect": [5, 70, 40, 14]}
  ]
})";

TEST(ProgressBar, HoldsItsValueInThousandthsWithinItsRange) {
    ProbeDialog dlg(kForm);
    // The index is the place in the form's list, not the id: entry 1 is bar 60, after its label.
    EXPECT_EQ(dlg.Template().controls[1].kind, pf::ControlKind::Progress);
    RunModal<ProbeDialog>(dlg, [](ProbeDialog& d) {
        EXPECT_EQ(d.GetItemProgress(60), 0) << "a new bar is empty";
        d.SetItemProgress(60, 425);
        EXPECT_EQ(d.GetItemProgress(60), 425);
        EXPECT_EQ(d.GetItemProgress(61), 0) << "each bar its own value";
        // Values outside the range are pulled to its nearer end rather than refused, so -3
        // replaces the 425 with 0 and 1700 gives a full bar.
        d.SetItemProgress(60, -3);
        EXPECT_EQ(d.GetItemProgress(60), 0);
        d.SetItemProgress(60, 1700);
        EXPECT_EQ(d.GetItemProgress(60), pf::kProgressFull);
        // Setting a value on a control of another kind must do no harm. Reading it gives -1, which
        // can't be mistaken for an empty bar's 0.
        d.SetItemProgress(1, 500);
        EXPECT_EQ(d.GetItemProgress(1), -1) << "a button is no bar";
        EXPECT_EQ(d.GetItemProgress(99), -1) << "no such control";
    });
}

TEST(ProgressBar, IsReadByItsLabelOrItsOwnTextWithItsShareAsItsValue) {
    ProbeDialog dlg(kForm);
    RunModal<ProbeDialog>(dlg, [](ProbeDialog& d) {
        d.SetItemProgress(60, 425);
        // Bar 60 has no text of its own, so its name comes from the static before it, "Upload :",
        // without the space and colon.
        const pf::AccessibleNode upload = AccessibilityProbe::Find(d, "Upload");
        EXPECT_EQ(upload.role, "progress bar") << "named by the label before it";
        // 425 thousandths are 42.5 percent. Only the leading "42" is required, so the form of the
        // rest is left open, but rounding up to 43 would fail.
        EXPECT_THAT(upload.value, ::testing::HasSubstr("42")) << "its share, read as it is shown";
        EXPECT_FALSE(upload.interactive);
        EXPECT_EQ(AccessibilityProbe::Find(d, "Run progress").role, "progress bar");
        EXPECT_EQ(d.GetItemAccessibleName(61), "Run progress");
        // The same search found this bar a moment ago, so the empty role now comes from hiding it
        // alone.
        d.ShowItem(61, false);
        EXPECT_EQ(AccessibilityProbe::Find(d, "Run progress").role, "") << "hidden: not there";
    });
}

TEST(ProgressBar, AShareThatDoesNotFitTheBarIsFound) {
    ProbeDialog dlg(kForm);
    RunModal<ProbeDialog>(dlg, [](ProbeDialog& d) {
        // The ids are gathered first and compared as a set at the end, so the order in which the
        // controls are checked doesn't matter.
        std::vector<int> cut;
        for (const pf::TextOverflow& o : pf::TextFitProbe::Check(d)) {
            cut.push_back(o.id);
            // No bar has been given a value here, so all stand at 0. The text measured must still
            // be the full share, or a bar would pass while empty and cut its text later.
            EXPECT_EQ(o.text, "100 %") << o.id << ": the share at its widest, not the name";
        }
        // Bar 62 is only 3 units high and bar 63 only 8 wide, while 60 and 61 are 120 by 10. The
        // match is exact, so reporting the label, the button or a roomy bar fails as well.
        EXPECT_THAT(cut, ::testing::UnorderedElementsAre(62, 63));
    });
}

}  // namespace
}  // namespace pavo
