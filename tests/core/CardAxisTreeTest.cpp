/*
 * Runs CardAxisTree inside a modal dialog holding a single tree control and checks what it lists,
 * selects and stores back. Each window test gives a RecordingDriver its modules, then calls Fill
 * and, where a selection matters, SelectRemembered, from a body that TreeWindow::Run executes
 * while the dialog is up. Selection changes come back through OnTreeSelChanged, which passes the
 * window's slot and axis members to the tree and logs a step when the tree reports a change to
 * store. The label decoders are static, so they are checked without a window.
 */
#include "core/CardAxisTree.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/testing/VirtualTime.h"
#include "support/PromptsRecorder.h"
#include "support/RecordingDriver.h"

namespace pavo {
namespace {

constexpr int kTreeId = 1016;
// Compared whole with the message shown when a remembered slot or axis has no item in the tree, so
// the wording here and in the tree code must change together.
constexpr const char* kNotInTree = "Incorrect m_ActiveSlotNo or m_ActiveAxis";

// The control's id must be the one given to CardAxisTree and to the Tree* calls below, since both
// find the control by it.
pf::DialogTemplate TreeTemplate() {
    pf::DialogTemplate t;
    t.caption = "tree";
    t.width = 150;
    t.height = 200;
    pf::ControlTemplate tree;
    tree.kind = pf::ControlKind::Tree;
    tree.id = kTreeId;
    tree.w = 140;
    tree.h = 190;
    t.controls.push_back(tree);
    return t;
}

// A window as the mode windows use the tree: members follow the selection, and each
// store-and-load step is logged as "prevSlot/prevAxis>slot/axis".
class TreeWindow : public pf::Dialog {
public:
    // The base is built before the members, so the dialog already has its template when the tree
    // receives the reference to it.
    explicit TreeWindow(CardAxisTree::Form form)
        : pf::Dialog(TreeTemplate()), tree(*this, kTreeId, form) {}

    // Opens the window, runs `body` inside its modal run, closes it.
    void Run(const std::function<void()>& body) {
        // Registered before DoModal because the callback is what ends the dialog: without
        // EndDialog the modal run would not return. A fatal assertion inside the body leaves the
        // body only, so the dialog is still closed.
        pf::RunInNextModal([&](pf::Dialog& d) {
            body();
            d.EndDialog(pf::IDOK);
        });
        DoModal();
    }

    // Gives an empty text with nothing selected, the label alone for a module item, and both
    // labels for an axis item, as in "KV4MX SlotNo:1/AXIS-Y".
    std::string SelectedPath() const {
        const pf::TreeItem item = TreeGetSelection(kTreeId);
        if (item == 0)
            return "";
        const pf::TreeItem parent = TreeGetParentItem(kTreeId, item);
        std::string path = parent ? TreeGetItemText(kTreeId, parent) + "/" : "";
        return path + TreeGetItemText(kTreeId, item);
    }
    // Walks the tree depth first into one flat list. The blank put before an axis label keeps the
    // level visible, so an axis listed as a module would not compare equal.
    std::vector<std::string> Labels() const {
        std::vector<std::string> labels;
        for (pf::TreeItem m = TreeGetRootItem(kTreeId); m; m = TreeGetNextSiblingItem(kTreeId, m)) {
            labels.push_back(TreeGetItemText(kTreeId, m));
            for (pf::TreeItem a = TreeGetChildItem(kTreeId, m); a;
                 a = TreeGetNextSiblingItem(kTreeId, a)) {
                labels.push_back(" " + TreeGetItemText(kTreeId, a));
            }
        }
        return labels;
    }
    // The index is a position from 0, not a slot number. The walk stops at a null item, so an
    // index past the last module gives a null item.
    pf::TreeItem Module(int index) const {
        pf::TreeItem m = TreeGetRootItem(kTreeId);
        while (index-- > 0 && m)
            m = TreeGetNextSiblingItem(kTreeId, m);
        return m;
    }
    // Both arguments are positions. With modules in slots 1 and 3, AxisItem(1, 2) is AXIS-Z of
    // slot 3, whose stored axis value is 4.
    pf::TreeItem AxisItem(int module, int axis) const {
        pf::TreeItem a = TreeGetChildItem(kTreeId, Module(module));
        while (axis-- > 0 && a)
            a = TreeGetNextSiblingItem(kTreeId, a);
        return a;
    }

    CardAxisTree tree;
    // The pair 255 and 0 stands for no choice: they are also what the two label decoders give for
    // a text without a slot or an axis.
    uint32_t slot = 255;
    uint32_t axis = 0;
    std::vector<std::string> steps;

protected:
    // Slot and axis go in as the current choice and come back as the new one, while the previous
    // pair is filled for the log. A false result adds no step, so the tests can tell a real change
    // from a repeated selection.
    void OnTreeSelChanged(int) override {
        uint32_t previousSlot = 0, previousAxis = 0;
        if (tree.OnSelectionChanged(slot, axis, previousSlot, previousAxis)) {
            steps.push_back(std::to_string(previousSlot) + "/" + std::to_string(previousAxis) +
                            ">" + std::to_string(slot) + "/" + std::to_string(axis));
        }
    }
};

using Form = CardAxisTree::Form;

TEST(CardAxisTree, FillsModuleItemsAndInTheTwoLevelFormTheirAxes) {
    RecordingDriver driver;
    // Slot 3 is scanned before slot 1 on purpose: the expected labels keep the scan order and are
    // not sorted by slot.
    driver.SetModules({3, 1});
    struct Case {
        Form form;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {Form::TwoLevel,
         {"KV4MX SlotNo:3", " AXIS-X", " AXIS-Y", " AXIS-Z", " AXIS-U", "KV4MX SlotNo:1", " AXIS-X",
          " AXIS-Y", " AXIS-Z", " AXIS-U"}},
        {Form::OneLevel, {"KV4MX SlotNo:3", "KV4MX SlotNo:1"}},
    };
    for (const Case& c : cases) {
        TreeWindow w(c.form);
        w.Run([&] {
            // Starts at a value other than 0, so the check below proves that Fill wrote the
            // result.
            int16_t last = 5;
            EXPECT_TRUE(w.tree.Fill(driver, 2, last));
            EXPECT_EQ(last, 0);
            EXPECT_EQ(w.Labels(), c.labels);
        });
    }
}

TEST(CardAxisTree, FailingCardInformationStopsFilling) {
    RecordingDriver driver;
    driver.SetModules({0, 2, 4, 6});
    // The results are used up one per call: the first two modules answer, the third gives -201.
    // Fill then stops, which is why two items are listed, three calls are recorded and the fourth
    // module is never asked about.
    driver.QueueResults("kv4mx_get_cardinfo", {0, 0, -201});
    TreeWindow w(Form::OneLevel);
    w.Run([&] {
        int16_t last = 0;
        EXPECT_FALSE(w.tree.Fill(driver, 4, last));
        EXPECT_EQ(last, -201);
        EXPECT_EQ(w.Labels(), (std::vector<std::string>{"KV4MX SlotNo:0", "KV4MX SlotNo:2"}));
    });
    EXPECT_EQ(driver.CallsTo("kv4mx_get_cardinfo").size(), 3u);
}

TEST(CardAxisTree, SlotTheTableCannotHoldIsNotListed) {
    RecordingDriver driver;
    // Slot 12 is passed over without counting as a failure, so Fill still returns true and goes on
    // to slot 2.
    driver.SetModules({12, 2});
    TreeWindow w(Form::OneLevel);
    w.Run([&] {
        int16_t last = 0;
        EXPECT_TRUE(w.tree.Fill(driver, 2, last));
        EXPECT_EQ(w.Labels(), std::vector<std::string>{"KV4MX SlotNo:2"});
    });
}

TEST(CardAxisTree, ModuleOutsideTheListedSlotsIsNotListed) {
    RecordingDriver driver;
    driver.SetModules({1, 3, 5});
    TreeWindow w(Form::OneLevel);
    w.Run([&] {
        int16_t last = 0;
        // The last argument has one bit per slot: bits 1 and 5 give 0x22, which lets slots 1 and 5
        // through and drops slot 3.
        EXPECT_TRUE(w.tree.Fill(driver, 3, last, (1u << 1) | (1u << 5)));
        EXPECT_EQ(w.Labels(), (std::vector<std::string>{"KV4MX SlotNo:1", "KV4MX SlotNo:5"}));
    });
}

TEST(CardAxisTree, SelectRemembered) {
    struct Case {
        Form form;
        std::vector<uint8_t> modules;
        uint32_t slot, axis;
        std::string selected;  // empty: nothing selected
        bool message;
    };
    // In the two-level form either slot 255 or axis 0 means nothing is remembered, so 3/0 selects
    // the X axis of the first module, not slot 3. The one-level form looks at the slot alone, so
    // there 3/0 selects slot 3. A remembered choice that is not in the tree gives the message and
    // no selection, but an empty tree with nothing remembered stays silent.
    const Case cases[] = {
        {Form::TwoLevel, {1, 3}, 255, 0, "KV4MX SlotNo:1/AXIS-X", false},
        {Form::TwoLevel, {1, 3}, 3, 0, "KV4MX SlotNo:1/AXIS-X", false},
        {Form::TwoLevel, {1, 3}, 255, 4, "KV4MX SlotNo:1/AXIS-X", false},
        {Form::TwoLevel, {1, 3}, 3, 8, "KV4MX SlotNo:3/AXIS-U", false},
        {Form::TwoLevel, {1, 3}, 1, 2, "KV4MX SlotNo:1/AXIS-Y", false},
        {Form::TwoLevel, {1, 3}, 5, 1, "", true},
        {Form::TwoLevel, {1, 3}, 3, 16, "", true},
        {Form::TwoLevel, {}, 255, 0, "", false},
        {Form::TwoLevel, {}, 3, 1, "", true},
        {Form::OneLevel, {1, 3}, 255, 0, "KV4MX SlotNo:1", false},
        {Form::OneLevel, {1, 3}, 3, 0, "KV4MX SlotNo:3", false},
        {Form::OneLevel, {1, 3}, 5, 2, "", true},
        {Form::OneLevel, {}, 255, 0, "", false},
        {Form::OneLevel, {}, 3, 0, "", true},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.form == Form::TwoLevel ? "two" : "one") +
                                 " level, " + std::to_string(c.modules.size()) +
                                 " modules, remembered " + std::to_string(c.slot) + "/" +
                                 std::to_string(c.axis);
        RecordingDriver driver;
        driver.SetModules(c.modules);
        PromptsRecorder prompts;
        TreeWindow w(c.form);
        w.slot = c.slot;
        w.axis = c.axis;
        w.Run([&] {
            int16_t last = 0;
            w.tree.Fill(driver, static_cast<int>(c.modules.size()), last);
            w.tree.SelectRemembered(c.slot, c.axis);
            EXPECT_EQ(w.SelectedPath(), c.selected) << what;
        });
        // Fatal, because the text of the first message is read next and must exist.
        ASSERT_EQ(prompts.Messages().size(), c.message ? 1u : 0u) << what;
        if (c.message) {
            EXPECT_EQ(prompts.Messages()[0].text, kNotInTree);
            EXPECT_EQ(w.slot, c.slot) << what;  // the members keep the remembered values
            EXPECT_EQ(w.axis, c.axis) << what;
        }
        EXPECT_TRUE(w.steps.empty()) << what;  // nothing to store back from a none selection
    }
}

TEST(CardAxisTree, MembersFollowTheSelectionAndStoreOnlyOnARealChange) {
    RecordingDriver driver;
    TreeWindow w(Form::TwoLevel);
    w.Run([&] {
        int16_t last = 0;
        w.tree.Fill(driver, 2, last);
        // With no SetModules call the driver has modules in slots 1 and 3. Moving from 255/0 to
        // 1/1 sets the members but logs no step, as there is no earlier choice to store.
        w.tree.SelectRemembered(255, 0);
        EXPECT_EQ(w.slot, 1u);
        EXPECT_EQ(w.axis, 1u);
        EXPECT_TRUE(w.steps.empty());

        // Touching a module label lands on its X axis.
        w.TreeSelectItem(kTreeId, w.Module(1));
        EXPECT_EQ(w.SelectedPath(), "KV4MX SlotNo:3/AXIS-X");
        EXPECT_EQ(w.steps, std::vector<std::string>{"1/1>3/1"});

        // The same module again lands on the axis already selected: nothing happens.
        w.TreeSelectItem(kTreeId, w.Module(1));
        EXPECT_EQ(w.steps.size(), 1u);

        // The third axis has the value 1 << 2 = 4, hence "3/1>3/4". The fourth axis of the first
        // module then gives 1 << 3 = 8 and changes slot and axis in a single step.
        w.TreeSelectItem(kTreeId, w.AxisItem(1, 2));
        EXPECT_EQ(w.axis, 4u);
        EXPECT_EQ(w.steps.back(), "3/1>3/4");
        w.TreeSelectItem(kTreeId, w.AxisItem(0, 3));
        EXPECT_EQ(w.steps.back(), "3/4>1/8");
        EXPECT_EQ(w.steps.size(), 3u);
    });
}

TEST(CardAxisTree, OneLevelFormLeavesTheAxisAlone) {
    RecordingDriver driver;
    TreeWindow w(Form::OneLevel);
    // A value other than the default, so that a write to the axis would show: it has to stay 4
    // through the first selection and the change of module, giving "1/4>3/4".
    w.axis = 4;
    w.Run([&] {
        int16_t last = 0;
        w.tree.Fill(driver, 2, last);
        w.tree.SelectRemembered(255, 4);
        EXPECT_EQ(w.slot, 1u);
        EXPECT_TRUE(w.steps.empty());
        w.TreeSelectItem(kTreeId, w.Module(1));
        EXPECT_EQ(w.slot, 3u);
        EXPECT_EQ(w.axis, 4u);
        EXPECT_EQ(w.steps, std::vector<std::string>{"1/4>3/4"});
    });
}

TEST(CardAxisTree, DecodesTheLabels) {
    struct Case {
        const char* label;
        uint32_t slot, axis;
    };
    // Every label goes through both decoders, so a module label must also give axis 0 and an axis
    // label slot 255. Axes are single bits, X to U being 1, 2, 4 and 8, and a label cut short or
    // with an unknown ending gives the none value.
    const Case cases[] = {
        {"KV4MX SlotNo:0", 0, 0},
        {"KV4MX SlotNo:7", 7, 0},
        {"KV4MX SlotNo:", 255, 0},
        {"KV4MX SlotNo:x", 255, 0},
        {"AXIS-X", 255, 1},
        {"AXIS-Y", 255, 2},
        {"AXIS-Z", 255, 4},
        {"AXIS-U", 255, 8},
        {"AXIS-", 255, 0},
        {"AXIS-W", 255, 0},
        {"", 255, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CardAxisTree::DecodeSlotLabel(c.label), c.slot) << c.label;
        EXPECT_EQ(CardAxisTree::DecodeAxisLabel(c.label), c.axis) << c.label;
    }
}

}  // namespace
}  // namespace pavo
