#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "scope/ScopeWindow.h"

namespace pf {
class Dialog;
}

namespace pavo {

class MotionDriver;

// The Motion Scope in the program: F9 in any mode window opens it beside that window; with
// `openWithFirstModeWindow` (--scope) it opens by itself with the first mode window. It follows
// the module and axis of the mode window the user works in.
class AppScope {
public:
    static constexpr int kOpenKey = 9;  // F9

    AppScope(MotionDriver& driver, bool openWithFirstModeWindow);
    ~AppScope();
    AppScope(const AppScope&) = delete;
    AppScope& operator=(const AppScope&) = delete;

    // Made when first asked for: its sample buffer is large, and most runs never open it.
    ScopeWindow& Window();

    // What the scope follows in `dialog`: the tree selection of Axis Configuration and Basic
    // Operation, the chosen axes of Interpolation Move; nothing for any other window.
    static std::optional<ScopeFollow> Follow(pf::Dialog* dialog);

private:
    MotionDriver& driver_;
    std::unique_ptr<ScopeWindow> window_;
    uint64_t watch_ = 0;
};

}  // namespace pavo
