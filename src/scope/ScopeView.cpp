#include "scope/ScopeView.h"

#include <algorithm>
#include <cmath>

namespace pavo {

double ScopeView::Scale(int liveTrace) const {
    const ScopeTraces::Trace& t = live_->Traces()[size_t(liveTrace)];
    if (ChannelInfo(t.channel).digital) {
        return 1;
    }
    const double s = scales_[size_t(std::clamp(t.axis, 0, kScopeAxes - 1))];
    return s > 0 ? s : 1;
}

double ScopeView::ReferenceAt(int trace, double t) const {
    if (reference_ == nullptr || trace < 0 || size_t(trace) >= reference_->Traces().size()) {
        return NAN;
    }
    const auto i = reference_->IndexAt(t - shiftS_);
    return i ? reference_->Value(trace, *i) / Scale(trace) : NAN;
}

double ScopeView::Value(int trace, size_t i) const {
    const size_t live = LiveTraces();
    if (trace < 0 || size_t(trace) >= TraceCount()) {
        return NAN;
    }
    if (size_t(trace) < live) {
        return live_->Value(trace, i) / Scale(trace);
    }
    return ReferenceAt(trace - int(live), Time(i));
}

pf::PlotSpan ScopeView::Span(int trace, size_t begin, size_t end) const {
    const size_t live = LiveTraces();
    if (trace < 0 || size_t(trace) >= TraceCount() || begin >= end) {
        return {};
    }
    const auto scaled = [](pf::PlotSpan s, double k) {
        if (k != 1) {
            s.min /= k;
            s.max /= k;
            s.first /= k;
            s.last /= k;
        }
        return s;
    };
    if (size_t(trace) < live) {
        return scaled(live_->Span(trace, begin, end), Scale(trace));
    }
    // The reference's own samples between the first and last moment of the stretch, so a
    // finer reference keeps its peaks however the live samples fall; summed up by its ring,
    // so a long reference costs what a short one does.
    const int r = trace - int(live);
    pf::PlotSpan s;
    s.Add(ReferenceAt(r, Time(begin)));
    const auto from = reference_->IndexAt(Time(begin) - shiftS_);
    const auto to = reference_->IndexAt(Time(end - 1) - shiftS_);
    const size_t first = from ? *from + 1 : 0;
    if (to && first <= *to) {
        s.Append(scaled(reference_->Span(r, first, *to + 1), Scale(r)));
    }
    return s;
}

}  // namespace pavo
