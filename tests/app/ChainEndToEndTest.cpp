// The start window and the real mode windows, chained by the start window's timer.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "AppRun.h"
#include "app/AppModeWindows.h"
#include "basic/BasicOpDialog.h"
#include "config/ConfigDialog.h"
#include "core/MainDialog.h"
#include "core/PavoApp.h"
#include "interp/InterpDialog.h"
#include "platform/Disk.h"
#include "platform/testing/VirtualTime.h"
#include "support/ManualClock.h"
#include "support/PromptsRecorder.h"
#include "support/RecordingDriver.h"
#include "support/ScratchDisk.h"

namespace pavo {
namespace {

namespace fs = std::filesystem;

constexpr int kConfigTree = 1016;
constexpr int kBasicTree = 1018;
constexpr int kInterpTree = 1019;

// Names the selection with its parent, as in "KV4MX SlotNo:3/AXIS-U"; an item without a parent
// gives its own text, and no selection gives an empty string.
std::string Selected(const pf::Dialog& d, int tree) {
    const pf::TreeItem item = d.TreeGetSelection(tree);
    if (item == 0)
        return "";
    const pf::TreeItem parent = d.TreeGetParentItem(tree, item);
    return (parent ? d.TreeGetItemText(tree, parent) + "/" : "") + d.TreeGetItemText(tree, item);
}

class ChainEndToEndTest : public AppTest {
protected:
    // Filled by the window bodies as they run, so comparing the whole list at the end checks the
    // order and also notices a window that never opened.
    std::vector<std::string> opened;
};

TEST_F(ChainEndToEndTest, ConfigurationToBasicOperationOnTheSameAxis) {
    RunApp([&](MainDialog& main) {
        // Only arms the body; it has to come before the click that opens the window.
        NextWindow(
            [&](pf::Dialog& d) {
                opened.push_back("config " + Selected(d, kConfigTree));
                d.TreeSelectItem(kConfigTree, FindItem(d, kConfigTree, 3, "U"));
                auto& config = dynamic_cast<ConfigDialog&>(d);
                EXPECT_EQ(config.m_ActiveSlotNo, 3u);
                // The active axis is 8 for U, a bit value rather than an index from 0 to 3.
                EXPECT_EQ(config.m_ActiveAxis, 8u);
            },
            1);  // "To Basic Operation"
        main.SendClick(1000);
        // Leaving with button 1 has only set a request; the next window waits for the timer, which
        // leaves time to arm its body.
        EXPECT_TRUE(main.GotoBasicOp());

        NextWindow([&](pf::Dialog& d) { opened.push_back("basic " + Selected(d, kBasicTree)); },
                   2);  // "Return"
        // Virtual time stands still until it is advanced, so the timer fires inside this call.
        clock.Advance(MainDialog::kChainTimerMs);
        clock.Advance(MainDialog::kChainTimerMs * 3);  // nothing more opens by itself
    });
    EXPECT_EQ(opened, (std::vector<std::string>{"config KV4MX SlotNo:1/AXIS-X",
                                                "basic KV4MX SlotNo:3/AXIS-U"}));
    EXPECT_TRUE(prompts.Texts().empty());
}

// Slot and axis are remembered apart: the basic window leaves slot 1 and Z, the interpolation
// window changes the slot alone, and the configuration window must open on slot 3 with Z.
TEST_F(ChainEndToEndTest, InterpolationToConfigKeepsTheAxisRememberedBefore) {
    RunApp([&](MainDialog& main) {
        NextWindow(
            [&](pf::Dialog& d) {
                d.TreeSelectItem(kBasicTree, FindItem(d, kBasicTree, 1, "Z"));
                opened.push_back("basic " + Selected(d, kBasicTree));
            },
            2);
        main.SendClick(1001);

        NextWindow(
            [&](pf::Dialog& d) {
                opened.push_back("interp " + Selected(d, kInterpTree));
                // Without an axis FindItem returns the module's own item, so this selection names
                // no axis.
                d.TreeSelectItem(kInterpTree, FindItem(d, kInterpTree, 3));
                EXPECT_EQ(dynamic_cast<InterpDialog&>(d).m_ActiveSlotNo, 3u);
            },
            1);  // "To Config"
        main.SendClick(1002);

        NextWindow([&](pf::Dialog& d) { opened.push_back("config " + Selected(d, kConfigTree)); },
                   2);
        clock.Advance(MainDialog::kChainTimerMs);
    });
    // The middle entry has no axis part because the interpolation tree has a module item selected,
    // which has no parent.
    EXPECT_EQ(opened,
              (std::vector<std::string>{"basic KV4MX SlotNo:1/AXIS-Z", "interp KV4MX SlotNo:1",
                                        "config KV4MX SlotNo:3/AXIS-Z"}));
    EXPECT_TRUE(prompts.Texts().empty());
}

}  // namespace
}  // namespace pavo
