#include "scope/ScopeTraces.h"

#include <algorithm>
#include <cmath>

namespace pavo {

void ScopeTraces::SetRange(uint64_t firstSeq, uint64_t endSeq) {
    first_ = firstSeq;
    end_ = endSeq;
}

uint64_t ScopeTraces::FirstSeq() const {
    return std::max(first_, buffer_.FirstSeq());
}

uint64_t ScopeTraces::EndSeq() const {
    return std::max(FirstSeq(), std::min(end_, buffer_.EndSeq()));
}

size_t ScopeTraces::Count() const {
    return static_cast<size_t>(EndSeq() - FirstSeq());
}

double ScopeTraces::Time(size_t i) const {
    return double(buffer_.BySeq(FirstSeq() + i).timeUs) / 1e6;
}

double ScopeTraces::Value(int trace, size_t i) const {
    if (trace < 0 || size_t(trace) >= traces_.size()) {
        return NAN;
    }
    const Trace& t = traces_[size_t(trace)];
    const auto v = ChannelValue(buffer_.BySeq(FirstSeq() + i).axes[size_t(t.axis)], t.channel);
    return v ? *v : NAN;
}

pf::PlotSpan ScopeTraces::Span(int trace, size_t begin, size_t end) const {
    if (trace < 0 || size_t(trace) >= traces_.size() || begin >= end) {
        return {};
    }
    const Trace& t = traces_[size_t(trace)];
    const uint64_t first = FirstSeq();
    return buffer_.Span(t.axis, t.channel, first + begin, std::min(first + end, EndSeq()));
}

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
