#include "core/ModeDialog.h"

#include <algorithm>

#include "core/ErrorText.h"
#include "core/MainDialog.h"
#include "core/PavoApp.h"
#include "driver/MotionDriver.h"
#include "platform/App.h"

namespace pavo {
namespace {

constexpr int16_t kUnsupportedFunction = -380;
// The status bar's first two panes: 90 and 180 pixels at the controller's 6-pixel base unit.
constexpr int kResultPaneDlu = 60;
constexpr int kOperationPaneDlu = 120;

// Answers every call with ERROR_UNSUPPORTED_FUNCTION, so a window opened without an
// application object reports its calls instead of touching nothing silently.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
class AbsentDriver : public MotionDriver {
public:
#define PAVO_ABSENT_ENTRY(name, params, args) \
    int16_t name params override {            \
        return kUnsupportedFunction;          \
    }
    KV4MX_ENTRIES(PAVO_ABSENT_ENTRY)
#undef PAVO_ABSENT_ENTRY
};
#pragma GCC diagnostic pop

}  // namespace

ModeDialog::ModeDialog(int templateId, uint32_t slot)
    : pf::Dialog(templateId), m_ActiveSlotNo(slot) {}

MainDialog* ModeDialog::Main() const {
    pf::App* app = pf::App::Instance();
    if (app == nullptr)
        return nullptr;
    return dynamic_cast<MainDialog*>(app->GetMainWnd());
}

MotionDriver& ModeDialog::Driver() const {
    if (PavoApp* app = PavoApp::Instance())
        return app->Driver();
    static AbsentDriver absent;
    return absent;
}

uint8_t ModeDialog::TableSlots() const {
    uint8_t slots = 0;
    if (const MainDialog* main = Main()) {
        for (uint8_t slot : main->Table().Slots())
            slots = static_cast<uint8_t>(slots | (1u << slot));
    }
    return slots;
}

void ModeDialog::CreateStatusBar() {
    m_StatusBar.Create(*this);
    // 90 and 180 pixels are the controller's, for its dialog font; they grow with ours as the
    // template's sizes do, and never below what the longest result and name need.
    const int resultWidth =
        std::max(DluToPixelsX(kResultPaneDlu), m_StatusBar.WidthFor("Error Code: -32768"));
    int operationWidth = DluToPixelsX(kOperationPaneDlu);
#define PAVO_OPERATION_WIDTH(name, params, args) \
    operationWidth = std::max(operationWidth, m_StatusBar.WidthFor(#name "()"));
    KV4MX_ENTRIES(PAVO_OPERATION_WIDTH)
#undef PAVO_OPERATION_WIDTH
    const int rest = GetClientRect().Width() - resultWidth - operationWidth;
    m_StatusBar.SetPanes({resultWidth, operationWidth, rest > 0 ? rest : 0});
    m_StatusBar.SetPaneName(0, "Error code");
    m_StatusBar.SetPaneName(1, "Operation");
    m_StatusBar.SetPaneName(2, "Result");
    ClearStatusPanes();
}

void ModeDialog::ClearStatusPanes() {
    for (int pane = 0; pane < 3; ++pane)
        m_StatusBar.SetPaneText(pane, " ");
}

void ModeDialog::ShowResult(std::string_view operationName) {
    ErrorText::ShowResult(m_StatusBar, m_LastResult, operationName, UsesBasicOpTexts());
}

void ModeDialog::ShowDriveFinish(uint16_t finishStatus) {
    ErrorText::ShowDriveFinish(m_StatusBar, finishStatus);
}

bool ModeDialog::ShowOutsideResult(int16_t result, std::string_view operationName) {
    if (!m_StatusBar.IsCreated())
        return false;
    ErrorText::ShowResult(m_StatusBar, result, operationName, UsesBasicOpTexts());
    return true;
}

int16_t ModeDialog::Report(int16_t result, std::string_view operationName) {
    m_LastResult = result;
    if (result != 0)
        ShowResult(operationName);
    return result;
}

}  // namespace pavo
