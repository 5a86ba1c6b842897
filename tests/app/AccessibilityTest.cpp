// Every window as assistive technology reads it: each control findable by what the technician
// reads beside it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "EveryWindow.h"
#include "platform/testing/AccessibilityProbe.h"

namespace pavo {
namespace {

using pf::AccessibilityProbe;
using pf::AccessibleNode;

// Walks each window while the visitor has it at hand and keeps the nodes under the name the
// visitor gives it. Two visits under one name would leave one entry, the later walk replacing the
// earlier.
std::map<std::string, std::vector<AccessibleNode>> ReadEveryWindow() {
    std::map<std::string, std::vector<AccessibleNode>> trees;
    VisitEveryWindow(
        [&](pf::Dialog& d, const std::string& name) { trees[name] = AccessibilityProbe::Walk(d); });
    return trees;
}

// The windows are visited once, on the first call, and the tests in this file then share that
// snapshot. They read it through a const reference, so no test can change what another one sees,
// whatever order they run in.
const std::map<std::string, std::vector<AccessibleNode>>& Trees() {
    static const auto trees = ReadEveryWindow();
    return trees;
}

TEST(Accessibility, EveryInteractiveControlHasAUniqueNameThatIsNoValue) {
    // The loops below pass without a check when there are no nodes to look at, so the number of
    // windows is asserted first. A window added to or taken from the visit changes this number.
    ASSERT_EQ(Trees().size(), 9u);
    for (const auto& [window, nodes] : Trees()) {
        // Starts empty for each window, so two windows may use the same name. The role is part of
        // the key: an edit and a combo box may both be called "Axis", but two edits may not.
        std::set<std::pair<std::string, std::string>> seen;
        for (const AccessibleNode& n : nodes) {
            if (!n.interactive) {
                continue;
            }
            const std::string what = window + ": " + n.role + " \"" + n.name + "\"";
            // A single space counts as no name, since a reader would hear nothing useful from it.
            EXPECT_FALSE(n.name.empty() || n.name == " ") << what << " has no name";
            EXPECT_TRUE(seen.insert({n.role, n.name}).second) << what << " is named twice";
            // An empty value is skipped because there is nothing to mistake for the name; an empty
            // name has already been reported above.
            if (!n.value.empty()) {
                EXPECT_NE(n.name, n.value) << what << " is named by its value";
            }
            // Catches a list or combo box that takes its name from an entry, as when a box
            // offering "X" and "Y" is itself called "X". For a control without items the search
            // returns end() and the check passes.
            EXPECT_EQ(std::find(n.items.begin(), n.items.end(), n.name), n.items.end())
                << what << " is named by one of its items";
        }
    }
}

// Covers the nodes that are not interactive too, unlike the test of names: a label of zero width
// fails here just as a button does.
TEST(Accessibility, NothingHiddenOrWithoutSizeIsExposed) {
    for (const auto& [window, nodes] : Trees()) {
        for (const AccessibleNode& n : nodes) {
            const std::string what = window + ": " + n.role + " \"" + n.name + "\"";
            EXPECT_FALSE(n.invisible) << what;
            EXPECT_GT(n.width, 0) << what;
            EXPECT_GT(n.height, 0) << what;
        }
    }
    // These names must be missing from the tree altogether, whatever the role of the node. The
    // match is exact, so a longer name that contains one of them would pass. A window missing from
    // the map makes at() throw, which fails the test.
    for (const char* hidden : {"Pulse-Up", "Home Termination"}) {
        for (const AccessibleNode& n : Trees().at("config")) {
            EXPECT_NE(n.name, hidden);
        }
    }
    for (const AccessibleNode& n : Trees().at("interp")) {
        EXPECT_NE(n.name, "2D Profile");
    }
}

// The names a technician looks for, as they read them beside the control.
struct Expected {
    const char* window;
    const char* role;
    const char* name;
};

// Looks up each triple by exact role and name, so a changed label or a control of another kind
// fails its row. One match is enough here; that names are unique is the concern of the first test.
TEST(Accessibility, ControlsAreNamedByTheirLabelRowAndColumn) {
    const Expected expected[] = {
        {"config", "combo box", "Encoder Mode"},
        {"config", "combo box", "LIMIT+/- (Logic)"},
        {"config", "combo box", "Enable INP/RDY Logic"},
        {"config", "combo box", "Enable Servo Alarm Logic"},
        {"config", "edit", "SL+"},
        {"config", "combo box", "Input Signal Delay Time"},
        {"basic", "edit", "Start Velocity (SV)"},
        {"basic", "edit", "Output Pulse (P)"},
        {"basic", "edit", "Current Acceleration"},
        {"basic", "edit", "Output-Pulse Ratio"},
        {"basic", "combo box", "Mode"},
        {"basic", "radio button", "Conti Output"},
        {"basic", "radio button", "S-Curve"},
        {"interp", "combo box", "2nd Axis"},
        {"interp", "edit", "FP2"},
        {"interp", "edit", "Current Speed Axis1"},
        {"interp", "edit", "Encoder Posit. Axis3"},
        {"interp", "radio button", "Circular"},
        {"scope", "edit", "Sample every (ms)"},
        {"scope", "radio button", "Capture next move"},
        {"scope", "push button", "Channels..."},
        {"channels", "edit", "X speed scale"},
        {"channels", "edit", "X command offset"},
        {"channels", "check box", "X ALM shown"},
        {"channels", "check box", "Axis X"},
        {"channels", "check box", "Auto scale each trace"},
        {"machine", "push button", "LIMIT+ X"},
        {"machine", "push button", "Near home U"},
        {"machine", "check box", "INP Z"},
        {"machine", "edit", "Servo lag (ms) Y"},
        {"commission", "combo box", "Axis"},
        {"commission", "edit", "Move (pulses)"},
        {"commission", "check box", "Trip inputs on the simulated machine"},
        {"commission", "push button", "Write report"},
        {"commission", "progress bar", "Checklist progress"},
        {"commission", "progress bar", "Sequence progress"},
    };
    // EXPECT rather than ASSERT lets the loop go on after a miss, so one run reports every row
    // that is not found.
    for (const Expected& e : expected) {
        const auto& nodes = Trees().at(e.window);
        const bool found = std::any_of(nodes.begin(), nodes.end(), [&](const AccessibleNode& n) {
            return n.role == e.role && n.name == e.name;
        });
        EXPECT_TRUE(found) << e.window << ": no " << e.role << " \"" << e.name << "\"";
    }
}

TEST(Accessibility, LampsAreNamedImagesWithTheirState) {
    const auto& basic = Trees().at("basic");
    std::vector<std::string> lamps;
    for (const AccessibleNode& n : basic) {
        // Lamps are recognised by the role "graphic" alone, so any other image exposed in this
        // window would also need a state and a place in the list below.
        if (n.role == "graphic") {
            lamps.push_back(n.name);
            EXPECT_TRUE(n.checkable) << n.name;
            EXPECT_THAT(n.value, ::testing::AnyOf("on", "off")) << n.name;
            // The state is given twice, as text and as a check mark, and the two must agree: "on"
            // with checked, "off" with unchecked.
            EXPECT_EQ(n.checked, n.value == "on") << n.name;
        }
    }
    // The order of the lamps does not matter, but the set must match exactly: an extra, missing or
    // repeated lamp fails.
    EXPECT_THAT(lamps,
                ::testing::UnorderedElementsAre("DRV", "INP", "ALM", "EMG", "LMT-", "SLMT-", "ORG",
                                                "NORG", "SLMT+", "LMT+", "Servo of/off"));
    // Name and state are joined into one string, such as "Servo on/off Axis1 off". The prefix
    // match below then accepts either state while still requiring exactly three images.
    std::vector<std::string> servos;
    for (const AccessibleNode& n : Trees().at("interp")) {
        if (n.role == "graphic") {
            servos.push_back(n.name + " " + n.value);
        }
    }
    EXPECT_THAT(servos,
                ::testing::UnorderedElementsAre(::testing::StartsWith("Servo on/off Axis1"),
                                                ::testing::StartsWith("Servo on/off Axis2"),
                                                ::testing::StartsWith("Servo on/off Axis3")));
}

TEST(Accessibility, StatusPanesAreNamedByWhatTheyShow) {
    for (const char* window : {"config", "basic", "interp", "machine"}) {
        std::vector<std::string> panes;
        for (const AccessibleNode& n : Trees().at(window)) {
            if (n.name == "Error code" || n.name == "Operation" || n.name == "Result") {
                panes.push_back(n.name);
            }
        }
        // ElementsAre checks the order as well, so each pane must appear once and in the sequence
        // in which the walk meets them.
        EXPECT_THAT(panes, ::testing::ElementsAre("Error code", "Operation", "Result")) << window;
    }
}

}  // namespace
}  // namespace pavo
