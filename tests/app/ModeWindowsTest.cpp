// What the three mode windows share: a status bar that shows every text the result routines
// can put into it whole, and a tree of the modules the card table holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "basic/BasicOpDialog.h"
#include "config/ConfigDialog.h"
#include "core/ErrorText.h"
#include "core/MainDialog.h"
#include "core/ModeDialog.h"
#include "core/PavoApp.h"
#include "kv4mx/Kv4mxEntries.h"
#include "interp/InterpDialog.h"
#include "platform/testing/VirtualTime.h"
#include "support/PromptsRecorder.h"
#include "support/RecordingDriver.h"

namespace pavo {
namespace {

struct Window {
    const char* name;
    std::function<std::unique_ptr<ModeDialog>()> make;
    bool basicOpTexts;
    int tree;
};

void PrintTo(const Window& window, std::ostream* os) {
    *os << window.name;
}

// What each pane can be given: every signed 16-bit result, the name of every driver
// operation, and every code name and finish text.
std::vector<std::string> ResultTexts() {
    std::vector<std::string> texts;
    for (int code = INT16_MIN; code <= INT16_MAX; ++code)
        texts.push_back("Error Code: " + std::to_string(code));
    return texts;
}

std::vector<std::string> OperationTexts() {
    std::vector<std::string> texts;
#define PAVO_NAME(name, params, args) texts.push_back(#name "()");
    KV4MX_ENTRIES(PAVO_NAME)
#undef PAVO_NAME
    return texts;
}

std::vector<std::string> NameTexts(bool basicOpTexts) {
    std::vector<std::string> texts;
    for (int code = -380; code <= 0; ++code)
        texts.emplace_back(basicOpTexts ? ErrorText::BasicOpName(code) : ErrorText::Name(code));
    for (int bit = 0; bit < 16; ++bit)
        texts.emplace_back(ErrorText::DriveFinishText(static_cast<uint16_t>(1u << bit)));
    return texts;
}

class ModeWindow : public ::testing::TestWithParam<Window> {
protected:
    void SetUp() override { Start(); }
    // The start window over the driver's modules (slots 1 and 3 unless a test says otherwise).
    void Start() {
        main.reset();
        app = std::make_unique<PavoApp>(driver, nullptr);
        main = std::make_unique<MainDialog>(2, driver, nullptr);
        app->SetMainWnd(main.get());
    }

    PromptsRecorder prompts;
    RecordingDriver driver;
    std::unique_ptr<PavoApp> app;
    std::unique_ptr<MainDialog> main;
};

TEST_P(ModeWindow, EachStatusPaneHoldsTheWidestTextItCanBeGiven) {
    const Window& window = GetParam();
    std::unique_ptr<ModeDialog> dlg = window.make();
    const std::vector<std::vector<std::string>> panes = {ResultTexts(), OperationTexts(),
                                                         NameTexts(window.basicOpTexts)};
    pf::RunInNextModal([&](pf::Dialog& d) {
        const pf::StatusBar& bar = dlg->m_StatusBar;
        ASSERT_EQ(bar.PaneCount(), 3);
        for (int pane = 0; pane < 3; ++pane) {
            const std::string* widest = &panes[pane].front();
            for (const std::string& text : panes[pane]) {
                if (bar.WidthFor(text) > bar.WidthFor(*widest))
                    widest = &text;
            }
            EXPECT_GE(bar.PaneWidth(pane), bar.WidthFor(*widest))
                << "pane " << pane << " cuts \"" << *widest << "\"";
        }
        // The three panes share the window's width.
        EXPECT_EQ(bar.PaneWidth(0) + bar.PaneWidth(1) + bar.PaneWidth(2),
                  d.GetClientRect().Width());
        d.EndDialog(pf::IDCANCEL);
    });
    dlg->DoModal();
}

TEST_P(ModeWindow, TreeListsOnlyTheModulesTheCardTableHolds) {
    // Slot 3's card information failed at start-up, so the table has no record for it; when
    // the window opens the driver names it again, but the window cannot work on it.
    driver.QueueResults("kv4mx_get_cardinfo", {0, -201});
    Start();
    ASSERT_FALSE(main->Table().HasModule(3));
    std::unique_ptr<ModeDialog> dlg = GetParam().make();
    const int tree = GetParam().tree;
    pf::RunInNextModal([&](pf::Dialog& d) {
        std::vector<std::string> labels;
        for (pf::TreeItem m = d.TreeGetRootItem(tree); m; m = d.TreeGetNextSiblingItem(tree, m))
            labels.push_back(d.TreeGetItemText(tree, m));
        EXPECT_EQ(labels, std::vector<std::string>{"KV4MX SlotNo:1"});
        EXPECT_EQ(dlg->m_ActiveSlotNo, 1u);
        d.EndDialog(pf::IDCANCEL);
    });
    dlg->DoModal();
}

INSTANTIATE_TEST_SUITE_P(
    ModeWindows, ModeWindow,
    ::testing::Values(Window{"Config",
                             [] { return std::make_unique<ConfigDialog>(kNoSlot, kNoAxis); }, false,
                             ConfigDialog::kTree},
                      Window{"BasicOp",
                             [] { return std::make_unique<BasicOpDialog>(kNoSlot, kNoAxis); }, true,
                             BasicOpDialog::kTree},
                      Window{"Interp", [] { return std::make_unique<InterpDialog>(kNoSlot); },
                             false, InterpDialog::IDC_TREE}),
    [](const ::testing::TestParamInfo<Window>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pavo
