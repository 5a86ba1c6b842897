// The status bar of each mode window shows every text the result routines can put into it
// whole: no error code loses a digit, no operation name its end.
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
#include "driver/Kv4mxEntries.h"
#include "interp/InterpDialog.h"
#include "platform/testing/VirtualTime.h"
#include "support/PromptsRecorder.h"
#include "support/RecordingDriver.h"

namespace pavo {
namespace {

// Measures, for each of the three mode windows, whether the status bar panes are wide enough for
// their texts. Three functions build the candidate texts, one list per pane in pane order, and the
// test compares the widest of each list with the width of its pane in the open window. This struct
// is the test parameter that says how to build a window and which names it shows.
struct Window {
    const char* name;
    // Called in the test body, so the dialog is built only after SetUp has created the application
    // and its main window.
    std::function<std::unique_ptr<ModeDialog>()> make;
    // Selects ErrorText::BasicOpName instead of ErrorText::Name for the third pane.
    bool basicOpTexts;
};

// GoogleTest finds this by argument lookup and prints the name instead of the raw bytes of the
// struct.
void PrintTo(const Window& window, std::ostream* os) {
    *os << window.name;
}

// What each pane can be given: every signed 16-bit result, the name of every driver
// operation, and every code name and finish text.
std::vector<std::string> ResultTexts() {
    std::vector<std::string> texts;
    // The counter is an int because an int16_t could never exceed INT16_MAX and the loop would not
    // end.
    for (int code = INT16_MIN; code <= INT16_MAX; ++code)
        texts.push_back("Error Code: " + std::to_string(code));
    return texts;
}

std::vector<std::string> OperationTexts() {
    std::vector<std::string> texts;
// Turns each entry of the list into its name with parentheses, so kv4mx_reset becomes
// "kv4mx_reset()"; params and args are ignored. A new entry is therefore measured without a change
// here.
#define PAVO_NAME(name, params, args) texts.push_back(#name "()");
    KV4MX_ENTRIES(PAVO_NAME)
#undef PAVO_NAME
    return texts;
}

std::vector<std::string> NameTexts(bool basicOpTexts) {
    std::vector<std::string> texts;
    for (int code = -380; code <= 0; ++code)
        texts.emplace_back(basicOpTexts ? ErrorText::BasicOpName(code) : ErrorText::Name(code));
    // One text for each single bit, from 1 up to 32768.
    for (int bit = 0; bit < 16; ++bit)
        texts.emplace_back(ErrorText::DriveFinishText(static_cast<uint16_t>(1u << bit)));
    return texts;
}

class StatusPaneWidth : public ::testing::TestWithParam<Window> {
protected:
    void SetUp() override {
        app = std::make_unique<PavoApp>(driver, nullptr);
        main = std::make_unique<MainDialog>(2, driver, nullptr);
        // The application gets a plain pointer; the fixture keeps ownership of the main window.
        app->SetMainWnd(main.get());
    }

    PromptsRecorder prompts;
    RecordingDriver driver;
    std::unique_ptr<PavoApp> app;
    // Members are destroyed in reverse order: the main window first, then the application, and the
    // driver both were given after them.
    std::unique_ptr<MainDialog> main;
};

TEST_P(StatusPaneWidth, EachPaneHoldsTheWidestTextItCanBeGiven) {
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
                // Compares widths as the bar measures them, since the longest string need not be
                // the widest.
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

// The last argument makes each window's name the end of its test name, so names must be unique and
// valid in an identifier.
INSTANTIATE_TEST_SUITE_P(
    ModeWindows, StatusPaneWidth,
    ::testing::Values(Window{"Config", [] { return std::make_unique<ConfigDialog>(1, 1); }, false},
                      Window{"BasicOp", [] { return std::make_unique<BasicOpDialog>(1, 1); }, true},
                      Window{"Interp", [] { return std::make_unique<InterpDialog>(1); }, false}),
    [](const ::testing::TestParamInfo<Window>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pavo
