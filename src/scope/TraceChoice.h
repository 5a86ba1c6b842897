#pragma once

#include <array>
#include <string>

#include "scope/ScopeSample.h"

namespace pavo {

// What the scope draws of each channel of each axis: whether at all, and at what scale and
// offset. Kept by the scope across captures and target changes, so a choice made for a tuning
// session holds while the technician moves from window to window.
class TraceChoice {
public:
    struct Channel {
        bool shown = true;
        double scale = 1, offset = 0;  // drawn as value x scale + offset
    };
    // The bounds of a typed scale and offset.
    static constexpr double kMaxScale = 1e9, kMaxOffset = 1e12;

    bool AxisShown(int axis) const;
    void ShowAxis(int axis, bool shown);
    const Channel& At(int axis, ScopeChannel channel) const;
    Channel& At(int axis, ScopeChannel channel);
    // Drawn: its axis and itself shown.
    bool Shown(int axis, ScopeChannel channel) const;

    // Every analogue trace fitted into its row instead of its own scale and offset.
    bool autoScale = false;

    // How a trace is drawn other than as read, for its legend: "×0.01", "×2 +500",
    // "normalised"; empty when it is drawn as read.
    std::string Note(int axis, ScopeChannel channel) const;
    // Everything shown, as read.
    void Reset();

private:
    std::array<bool, kScopeAxes> axisShown_{true, true, true};
    std::array<std::array<Channel, kScopeChannels>, kScopeAxes> channels_{};
};

// A scale or offset written back as the user would type it: no exponent for the numbers a
// technician types, and no trailing zeros.
std::string TraceNumber(double v);

}  // namespace pavo
