// The start window and the real mode windows, chained by the start window's timer.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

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

// The item "KV4MX SlotNo:<slot>" and, when `axis` is given, its child "AXIS-<axis>".
pf::TreeItem FindItem(const pf::Dialog& d, int tree, int slot, const char* axis = nullptr) {
    const std::string module = "KV4MX SlotNo:" + std::to_string(slot);
    for (pf::TreeItem m = d.TreeGetRootItem(tree); m; m = d.TreeGetNextSiblingItem(tree, m)) {
        if (d.TreeGetItemText(tree, m) != module)
            continue;
        if (axis == nullptr)
            return m;
        for (pf::TreeItem a = d.TreeGetChildItem(tree, m); a;
             a = d.TreeGetNextSiblingItem(tree, a)) {
            if (d.TreeGetItemText(tree, a) == std::string("AXIS-") + axis)
                return a;
        }
    }
    return 0;
}

std::string Selected(const pf::Dialog& d, int tree) {
    const pf::TreeItem item = d.TreeGetSelection(tree);
    if (item == 0)
        return "";
    const pf::TreeItem parent = d.TreeGetParentItem(tree, item);
    return (parent ? d.TreeGetItemText(tree, parent) + "/" : "") + d.TreeGetItemText(tree, item);
}

class ChainEndToEndTest : public ::testing::Test {
protected:
    // Runs the application; `body` acts inside the start window's run, which then closes.
    void RunApp(const std::function<void(MainDialog&)>& body) {
        pf::RunInNextModal([&](pf::Dialog& start) {
            body(dynamic_cast<MainDialog&>(start));
            start.EndDialog(pf::IDCANCEL);
        });
        app.InitInstance();
    }
    // The next mode window to open runs `body`, then is left with the button `leaveWith`.
    void NextWindow(const std::function<void(pf::Dialog&)>& body, int leaveWith) {
        pf::RunInNextModal([body, leaveWith](pf::Dialog& d) {
            body(d);
            d.SendClick(leaveWith);
        });
    }

    RecordingDriver driver;  // modules in slots 1 and 3
    PromptsRecorder prompts;
    ManualClock clock;
    AppModeWindows windows;
    PavoApp app{driver, &windows};
    ScratchDisk disk;
    std::vector<std::string> opened;
};

TEST_F(ChainEndToEndTest, ConfigurationToBasicOperationOnTheSameAxis) {
    RunApp([&](MainDialog& main) {
        NextWindow(
            [&](pf::Dialog& d) {
                opened.push_back("config " + Selected(d, kConfigTree));
                d.TreeSelectItem(kConfigTree, FindItem(d, kConfigTree, 3, "U"));
                auto& config = dynamic_cast<ConfigDialog&>(d);
                EXPECT_EQ(config.m_ActiveSlotNo, 3u);
                EXPECT_EQ(config.m_ActiveAxis, 8u);
            },
            1);  // "To Basic Operation"
        main.SendClick(1000);
        EXPECT_TRUE(main.GotoBasicOp());

        NextWindow([&](pf::Dialog& d) { opened.push_back("basic " + Selected(d, kBasicTree)); },
                   2);  // "Return"
        clock.Advance(MainDialog::kChainTimerMs);
        clock.Advance(MainDialog::kChainTimerMs * 3);  // nothing more opens by itself
    });
    EXPECT_EQ(opened, (std::vector<std::string>{"config KV4MX SlotNo:1/AXIS-X",
                                                "basic KV4MX SlotNo:3/AXIS-U"}));
    EXPECT_TRUE(prompts.Texts().empty());
}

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
                d.TreeSelectItem(kInterpTree, FindItem(d, kInterpTree, 3));
                EXPECT_EQ(dynamic_cast<InterpDialog&>(d).m_ActiveSlotNo, 3u);
            },
            1);  // "To Config"
        main.SendClick(1002);

        NextWindow([&](pf::Dialog& d) { opened.push_back("config " + Selected(d, kConfigTree)); },
                   2);
        clock.Advance(MainDialog::kChainTimerMs);
    });
    EXPECT_EQ(opened,
              (std::vector<std::string>{"basic KV4MX SlotNo:1/AXIS-Z", "interp KV4MX SlotNo:1",
                                        "config KV4MX SlotNo:3/AXIS-Z"}));
    EXPECT_TRUE(prompts.Texts().empty());
}

}  // namespace
}  // namespace pavo
