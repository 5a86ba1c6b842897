#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "platform/Plot.h"
#include "scope/ScopeTraces.h"

namespace pavo {

// What the plot draws: the traces on screen (the ring's or a kept capture's), then, when one
// is set, the same traces of a reference capture read at the same moments, its trigger laid on
// the trigger of the traces on screen; each axis's analogue values divided by its pulses per
// unit when the scope shows machine units.
class ScopeView : public pf::PlotData {
public:
    void SetLive(const ScopeTraces* live) { live_ = live; }
    const ScopeTraces* Live() const { return live_; }
    // `shiftS` is added to the reference's times to lay them on the live ones.
    void SetReference(const ScopeTraces* reference, double shiftS) {
        reference_ = reference;
        shiftS_ = shiftS;
    }
    const ScopeTraces* Reference() const { return reference_; }
    // Per scope axis: the analogue values are divided by it (1 shows pulses).
    void SetScales(const std::array<double, kScopeAxes>& perAxis) { scales_ = perAxis; }

    // The live traces, and as many reference traces after them when a reference is set.
    size_t LiveTraces() const { return live_ != nullptr ? live_->Traces().size() : 0; }
    size_t TraceCount() const { return LiveTraces() * (reference_ != nullptr ? 2 : 1); }

    size_t Count() const override { return live_ != nullptr ? live_->Count() : 0; }
    double Time(size_t i) const override { return live_->Time(i); }
    double Value(int trace, size_t i) const override;
    pf::PlotSpan Span(int trace, size_t begin, size_t end) const override;

    // The reference's value of live trace `trace` at `t` seconds of the live time: its last
    // sample at or before it; NaN before its first sample and for a trace it lacks.
    double ReferenceAt(int trace, double t) const;

private:
    double Scale(int liveTrace) const;

    const ScopeTraces* live_ = nullptr;
    const ScopeTraces* reference_ = nullptr;
    double shiftS_ = 0;
    std::array<double, kScopeAxes> scales_{1, 1, 1};
};

}  // namespace pavo
