/*
 * Makes the commissioning window on first use and connects it to the function key, the active
 * target and the stop-all key. Window gives a new window its driver path, settings source and
 * current target before handing it out. The callbacks registered in the constructor capture this,
 * so the destructor takes them back before it closes the window.
 */
#include "app/AppCommission.h"

#include <chrono>

#include "app/ActiveTarget.h"
#include "app/StopAllKey.h"
#include "core/MainDialog.h"
#include "core/PavoApp.h"
#include "platform/FunctionKeys.h"

namespace pavo {

namespace {

int64_t SteadyMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// What the card table holds for the axis: the settings the modules were sent.
std::optional<AxisSettings> CardTableSettings(uint8_t slot, uint16_t axis) {
    PavoApp* app = PavoApp::Instance();
    auto* main = app != nullptr ? dynamic_cast<MainDialog*>(app->GetMainWnd()) : nullptr;
    // Also null when the main window is of another type; an absent module is ruled out before its
    // settings are read.
    if (main == nullptr || !main->Table().HasModule(slot)) {
        return std::nullopt;
    }
    AxisSettings settings;
    main->Table().GetAxisSettings(slot, axis, settings);
    return settings;
}

}  // namespace

AppCommission::AppCommission(MotionDriver& driver, ActiveTarget& target, std::string driverPath,
                             bool openWithFirstModeWindow, StopAllKey* stopAll,
                             CommissionWindow::Clock clock)
    : driver_(driver),
      target_(target),
      driverPath_(std::move(driverPath)),
      stopAll_(stopAll),
      clock_(clock ? std::move(clock) : CommissionWindow::Clock(&SteadyMicros)) {
    pf::FunctionKeys::SetHandler(kOpenKey, [this](pf::Dialog&) { Window().Open(); });
    listening_ = target_.Listen([this](const WorkTarget& t) {
        // A change that comes before the window exists need not be kept, as Window reads
        // target_.Current() when it makes one.
        if (window_ != nullptr) {
            window_->SetTarget(t);
        }
    });
    if (stopAll_ != nullptr) {
        stopAll_->AlsoStop([this] {
            // Tests window_ instead of calling Window(), so the stop key does not make a window
            // just to stop it.
            if (window_ != nullptr) {
                window_->StopEverything();
            }
        });
    }
    if (openWithFirstModeWindow) {
        openWhenChosen_ = target_.OnceAxesAreChosen([this] { Window().Open(); });
    }
}

CommissionWindow& AppCommission::Window() {
    if (window_ == nullptr) {
        window_ = std::make_unique<CommissionWindow>(driver_, clock_);
        window_->SetProgramVersion(PAVO_VERSION);
        window_->SetDriverPath(driverPath_);
        window_->SetSettingsSource(&CardTableSettings);
        window_->SetTarget(target_.Current());
    }
    return *window_;
}

AppCommission::~AppCommission() {
    pf::FunctionKeys::SetHandler(kOpenKey, nullptr);
    if (stopAll_ != nullptr) {
        stopAll_->AlsoStop(nullptr);
    }
    target_.Unlisten(listening_);
    // Does nothing when the key is 0 or its listener has already taken itself off.
    target_.Unlisten(openWhenChosen_);
    if (window_ != nullptr) {
        window_->Close();
    }
}

}  // namespace pavo
