#pragma once

#include <cstdint>
#include <memory>

#include "scope/ScopeWindow.h"

namespace pavo {

class ActiveTarget;
class MotionDriver;

// The Motion Scope in the program: F9 in any mode window opens it beside that window; with
// `openWithFirstModeWindow` (--scope) it opens by itself with the first mode window. It shows
// the axes the active window works on (`target`).
class AppScope {
public:
    static constexpr int kOpenKey = 9;  // F9

    AppScope(MotionDriver& driver, ActiveTarget& target, bool openWithFirstModeWindow);
    ~AppScope();
    AppScope(const AppScope&) = delete;
    AppScope& operator=(const AppScope&) = delete;

    // Made when first asked for: its sample buffer is large, and most runs never open it.
    ScopeWindow& Window();

private:
    MotionDriver& driver_;
    ActiveTarget& target_;
    std::unique_ptr<ScopeWindow> window_;
    uint64_t listening_ = 0;
    uint64_t openWhenChosen_ = 0;  // --scope: waiting for a window that chooses axes
};

}  // namespace pavo
