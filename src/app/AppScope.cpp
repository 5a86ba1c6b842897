#include "app/AppScope.h"

#include <chrono>

#include "basic/BasicOpDialog.h"
#include "config/ConfigDialog.h"
#include "core/AxisNames.h"
#include "interp/InterpDialog.h"
#include "platform/DialogStack.h"
#include "platform/FunctionKeys.h"

namespace pavo {

namespace {

std::string AxisLabel(uint32_t mask) {
    const int index = AxisNames::IndexOfMask(mask);
    return index >= 0 ? std::string(1, AxisNames::Letter(index)) : "axis " + std::to_string(mask);
}

ScopeFollow Axes(const pf::Dialog& dialog, uint32_t slot, std::initializer_list<uint32_t> axes) {
    ScopeFollow f;
    f.window = dialog.Template().caption;
    if (slot > 0xFF || slot == kNoSlot) {
        return f;
    }
    f.targets.slot = static_cast<uint8_t>(slot);
    size_t i = 0;
    for (uint32_t axis : axes) {
        if (axis != 0 && axis <= 0xFFFF) {
            f.targets.axes[i] = static_cast<uint16_t>(axis);
            f.labels[i] = AxisLabel(axis);
        }
        ++i;
    }
    if (!f.targets.Any()) {
        f.targets = ScopeTargets{};
        f.labels = {};
    }
    return f;
}

int64_t SteadyMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

std::optional<ScopeFollow> AppScope::Follow(pf::Dialog* dialog) {
    if (auto* basic = dynamic_cast<BasicOpDialog*>(dialog)) {
        return Axes(*basic, basic->m_ActiveSlotNo, {basic->m_ActiveAxis});
    }
    if (auto* config = dynamic_cast<ConfigDialog*>(dialog)) {
        return Axes(*config, config->m_ActiveSlotNo, {config->m_ActiveAxis});
    }
    if (auto* interp = dynamic_cast<InterpDialog*>(dialog)) {
        // The third axis takes part in three-axis lines only.
        const bool three = interp->m_Interp.interpMode == 1;
        ScopeFollow f =
            Axes(*interp, interp->m_ActiveSlotNo,
                 {interp->m_MainAxis, static_cast<uint32_t>(interp->m_Interp.secondAxis),
                  three ? static_cast<uint32_t>(interp->m_Interp.thirdAxis) : 0u});
        f.xy = true;
        return f;
    }
    return std::nullopt;
}

AppScope::AppScope(MotionDriver& driver, bool openWithFirstModeWindow) : driver_(driver) {
    pf::FunctionKeys::SetHandler(kOpenKey, [this](pf::Dialog& active) {
        if (Follow(&active)) {
            Window().Open();
        }
    });
    if (openWithFirstModeWindow) {
        watch_ = pf::DialogStack::Watch([this](pf::Dialog* innermost) {
            if (innermost != nullptr && Follow(innermost) && watch_ != 0) {
                pf::DialogStack::Unwatch(watch_);
                watch_ = 0;
                Window().Open();
            }
        });
    }
}

ScopeWindow& AppScope::Window() {
    if (window_ == nullptr) {
        window_ = std::make_unique<ScopeWindow>(driver_, &AppScope::Follow, &SteadyMicros);
    }
    return *window_;
}

AppScope::~AppScope() {
    pf::FunctionKeys::SetHandler(kOpenKey, nullptr);
    if (watch_ != 0) {
        pf::DialogStack::Unwatch(watch_);
    }
}

}  // namespace pavo
