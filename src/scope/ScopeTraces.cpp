/*
 * Turns a trace number and a sample index into values read from the buffer. Indices count from
 * FirstSeq(), which rises as the buffer drops old samples, so an index is good only until the
 * buffer moves on. TrueValue and TrueSpan read samples as taken; Value and Span pass those through
 * the scale and offset that Drawn picks, which come from FitEach while a fit holds and from the
 * trace itself otherwise.
 */
#include "scope/ScopeTraces.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace pavo {

void ScopeTraces::SetTraces(std::vector<Trace> traces) {
    traces_ = std::move(traces);
    for (Trace& t : traces_) {
        if (ChannelInfo(t.channel).digital) {
            t.scale = 1;  // a lane is high or low: nothing to scale
            t.offset = 0;
        }
    }
    // A fit is stored by trace position, so an old one would be applied to whichever trace now
    // stands there.
    fitted_.clear();
}

void ScopeTraces::SetRange(uint64_t firstSeq, uint64_t endSeq) {
    first_ = firstSeq;
    end_ = endSeq;
}

uint64_t ScopeTraces::FirstSeq() const {
    return std::max(first_, buffer_.FirstSeq());
}

uint64_t ScopeTraces::EndSeq() const {
    // The outer max keeps the end from falling below the start, so the unsigned subtraction in
    // Count cannot wrap. With a range of [0, 50) and a buffer that now begins at 80, both ends
    // become 80 and Count is 0.
    return std::max(FirstSeq(), std::min(end_, buffer_.EndSeq()));
}

void ScopeTraces::FitEach(size_t begin, size_t end) {
    fitted_.assign(traces_.size(), Linear{});
    for (size_t t = 0; t < traces_.size(); ++t) {
        if (ChannelInfo(traces_[t].channel).digital) {
            continue;
        }
        const pf::PlotSpan s = TrueSpan(int(t), begin, end);
        if (!s.any) {
            continue;
        }
        if (s.max > s.min) {
            // Extremes of 200 and 600 give scale 0.0025 and offset -0.5, so 200 is drawn at 0 and
            // 600 at 1.
            fitted_[t].scale = 1 / (s.max - s.min);
            fitted_[t].offset = -s.min * fitted_[t].scale;
        } else {
            fitted_[t].scale = 0;  // a flat trace in the middle of its row
            fitted_[t].offset = 0.5;
        }
    }
}

void ScopeTraces::Unfit() {
    fitted_.clear();
}

ScopeTraces::Linear ScopeTraces::Drawn(size_t trace) const {
    if (trace < fitted_.size()) {
        return fitted_[trace];
    }
    return {traces_[trace].scale, traces_[trace].offset};
}

size_t ScopeTraces::Count() const {
    return static_cast<size_t>(EndSeq() - FirstSeq());
}

double ScopeTraces::Time(size_t i) const {
    return double(buffer_.BySeq(FirstSeq() + i).timeUs) / 1e6;
}

double ScopeTraces::TrueValue(int trace, size_t i) const {
    if (trace < 0 || size_t(trace) >= traces_.size()) {
        return NAN;
    }
    const Trace& t = traces_[size_t(trace)];
    const auto v = ChannelValue(buffer_.BySeq(FirstSeq() + i).axes[size_t(t.axis)], t.channel);
    return v ? *v : NAN;
}

double ScopeTraces::Value(int trace, size_t i) const {
    const double v = TrueValue(trace, i);
    // TrueValue gives NaN for a trace out of range, so this return also keeps Drawn, which does
    // not check its index, from reading past traces_.
    if (std::isnan(v)) {
        return v;
    }
    const Linear l = Drawn(size_t(trace));
    return v * l.scale + l.offset;
}

pf::PlotSpan ScopeTraces::TrueSpan(int trace, size_t begin, size_t end) const {
    if (trace < 0 || size_t(trace) >= traces_.size() || begin >= end) {
        return {};
    }
    const Trace& t = traces_[size_t(trace)];
    const uint64_t first = FirstSeq();
    return buffer_.Span(t.axis, t.channel, first + begin, std::min(first + end, EndSeq()));
}

pf::PlotSpan ScopeTraces::Span(int trace, size_t begin, size_t end) const {
    pf::PlotSpan s = TrueSpan(trace, begin, end);
    if (!s.any) {
        return s;
    }
    const Linear l = Drawn(size_t(trace));
    if (l.scale == 1 && l.offset == 0) {
        return s;
    }
    const auto map = [&](double v) { return v * l.scale + l.offset; };
    s.first = map(s.first);
    s.last = map(s.last);
    const double a = map(s.min), b = map(s.max);
    s.min = std::min(a, b);  // a negative scale turns the trace upside down
    s.max = std::max(a, b);
    return s;
}

// Binary search for the first sample later than `t`; the answer is the one before it. It relies on
// times that never decrease. For times 1, 2, 3 and `t` 2.5, `lo` ends at 2 and the result is 1.
std::optional<size_t> ScopeTraces::IndexAt(double t) const {
    size_t lo = 0, hi = Count();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (Time(mid) <= t) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    if (lo == 0) {
        return std::nullopt;
    }
    return lo - 1;
}

}  // namespace pavo
