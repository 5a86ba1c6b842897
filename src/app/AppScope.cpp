#include "app/AppScope.h"

#include <chrono>
#include <iostream>
#include <memory>
#include <string>

#include "app/ActiveTarget.h"
#include "commission/JsonFields.h"
#include "commission/MachineProfile.h"
#include "platform/EventLoop.h"
#include "platform/FunctionKeys.h"

namespace pavo {

namespace {

int64_t SteadyMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

AppScope::AppScope(MotionDriver& driver, ActiveTarget& target, bool openWithFirstModeWindow)
    : driver_(driver), target_(target) {
    pf::FunctionKeys::SetHandler(kOpenKey, [this](pf::Dialog& active) {
        if (ActiveTarget::Of(&active).choosesAxes) {
            Window().Open();
        }
    });
    listening_ = target_.Listen([this](const WorkTarget& t) {
        if (window_ != nullptr) {
            window_->SetTarget(t);
        }
    });
    if (openWithFirstModeWindow) {
        openWhenChosen_ = target_.OnceAxesAreChosen([this] { Window().Open(); });
    }
}

ScopeWindow& AppScope::Window() {
    if (window_ == nullptr) {
        window_ = std::make_unique<ScopeWindow>(driver_, &SteadyMicros);
        window_->SetProgramVersion(PAVO_VERSION);
        if (pf::TimersRunInRealTime()) {
            window_->SampleOnThread();  // the clock it is given is the real one
        }
        // The machine profile beside the configuration on the controller's disk, read anew as
        // the axes change, so a profile the commissioning window saved is shown at once.
        // A profile that cannot be read is said once (until it changes), not at every question.
        auto told = std::make_shared<std::string>();
        window_->SetUnits(
            [told](uint8_t slot, uint16_t axis) -> std::optional<ScopeWindow::AxisUnit> {
                try {
                    const auto profile = MachineProfile::Load();
                    if (!profile || !profile->Has(slot, axis)) {
                        return std::nullopt;
                    }
                    const AxisProfile p = profile->For(slot, axis);
                    return ScopeWindow::AxisUnit{std::string(p.UnitName()), p.pulsesPerUnit};
                } catch (const FileFault& e) {
                    if (*told != e.what()) {
                        *told = e.what();
                        std::cerr << "kv4mx-pavo: " << e.what()
                                  << "; the Motion Scope shows pulses only\n";
                    }
                    return std::nullopt;
                }
            });
        window_->SetTarget(target_.Current());
    }
    return *window_;
}

AppScope::~AppScope() {
    pf::FunctionKeys::SetHandler(kOpenKey, nullptr);
    target_.Unlisten(listening_);
    target_.Unlisten(openWhenChosen_);
}

}  // namespace pavo
