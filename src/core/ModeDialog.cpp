#include "core/ModeDialog.h"

#include "core/ErrorText.h"
#include "core/MainDialog.h"
#include "core/PavoApp.h"
#include "driver/MotionDriver.h"
#include "platform/App.h"

namespace pavo {
namespace {

constexpr int16_t kUnsupportedFunction = -380;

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

void ModeDialog::CreateStatusBar() {
    m_StatusBar.Create(*this);
    const int rest = GetClientRect().Width() - 90 - 180;
    m_StatusBar.SetPanes({90, 180, rest > 0 ? rest : 0});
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

int16_t ModeDialog::Report(int16_t result, std::string_view operationName) {
    m_LastResult = result;
    if (result != 0)
        ShowResult(operationName);
    return result;
}

}  // namespace pavo
