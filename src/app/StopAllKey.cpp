#include "app/StopAllKey.h"

#include <ostream>

#include "core/ErrorText.h"
#include "core/MainDialog.h"
#include "core/ModeDialog.h"
#include "core/PavoApp.h"
#include "core/StopAll.h"
#include "platform/FunctionKeys.h"

namespace pavo {

namespace {
constexpr const char* kOperation = "kv4mx_stop_move()";
}

StopAllKey::StopAllKey(std::ostream& err) : err_(err) {
    // Also under a message box: stopping must never wait for one to be answered.
    pf::FunctionKeys::SetHandler(
        StopAll::kKey, [this](pf::Dialog& active) { Press(active); }, true);
}

StopAllKey::~StopAllKey() {
    pf::FunctionKeys::SetHandler(StopAll::kKey, nullptr);
}

bool StopAllKey::Press(pf::Dialog& active) {
    if (alsoStop_) {
        alsoStop_();
    }
    PavoApp* app = PavoApp::Instance();
    auto* main = app != nullptr ? dynamic_cast<MainDialog*>(app->GetMainWnd()) : nullptr;
    if (main == nullptr) {
        return false;
    }
    const auto failures = StopAll::Run(app->Driver(), main->Table());
    auto* mode = dynamic_cast<ModeDialog*>(&active);
    bool shown = false;
    for (const StopAll::Failure& f : failures) {
        // The bar holds one result, the first failure; any other goes to standard error.
        if (!shown && mode != nullptr && mode->ShowOutsideResult(f.result, kOperation)) {
            shown = true;
            continue;
        }
        err_ << "kv4mx-pavo: stopping every axis of the module in slot " << static_cast<int>(f.slot)
             << ": " << kOperation << " answered " << f.result << " (" << ErrorText::Name(f.result)
             << ")\n";
    }
    return failures.empty();
}

}  // namespace pavo
