#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "scope/CaptureTrigger.h"
#include "scope/ContourError.h"
#include "scope/MoveMeasurements.h"
#include "scope/ScopeTraces.h"
#include "scope/ScopeView.h"
#include "scope/Settling.h"

namespace pavo {

// An axis's values in the machine's unit: "mm" and pulses per mm; an empty name for pulses.
struct ReadoutUnit {
    std::string name;
    double pulsesPerUnit = 1;
};

// The text beside the plot, in three parts: what the scope is doing, what a captured move did
// on each axis, and the values of the traces under the time cursors. Counters are shown as
// the windows show them, signed whole numbers; times in seconds to the millisecond.
class ScopeReadout {
public:
    using Letters = std::array<std::string, kScopeAxes>;

    // "Roll: the last 20 s." or how far the capture has come; `startLost` when a captured move
    // outlasted the sample ring. Nothing for a capture that is not armed.
    static std::string Mode(bool capture, uint32_t spanS, CaptureTrigger::State state,
                            bool startLost);
    using Unit = ReadoutUnit;
    using Units = std::array<Unit, kScopeAxes>;
    // A paragraph per axis measured, headed by its letter; with how it settled into a band of
    // ± `band` pulses when `settled` holds that axis. An axis with a unit shows its positions,
    // errors, speeds and accelerations in it, to a pulse's resolution, the positions and errors
    // with their pulse counts beside them.
    static std::string Measurements(
        const std::array<MoveMeasurements, kScopeAxes>& measured, const Letters& letters,
        const std::array<std::optional<Settling>, kScopeAxes>& settled = {},
        int32_t band = Settling::kDefaultBand, const Units& units = {});
    // A line per plane of the XY view ("X / Y"): the contour error's peak and RMS.
    struct Plane {
        std::string name;
        ContourError error;
    };
    static std::string Contours(const std::vector<Plane>& planes);
    // The cursors' times and, per analogue trace with a value under either, its value under A,
    // under B and the difference; nothing while neither cursor is placed.
    static std::string Cursors(std::optional<double> a, std::optional<double> b,
                               const ScopeTraces& traces, const Letters& letters);
    // As Cursors, from what the plot draws: values in each axis's unit (`units`, empty for
    // pulses) and, when the view has a reference, its value under each cursor and the live
    // value's difference from it.
    static std::string Compared(std::optional<double> a, std::optional<double> b,
                                const ScopeTraces& live, const ScopeView& view,
                                const Letters& letters, const Letters& units);
};

}  // namespace pavo
