// What the plot reads of a reference drawn under the live traces.
#include "scope/ScopeView.h"

#include <gtest/gtest.h>

#include <cmath>

#include "scope/ScopeBuffer.h"
#include "scope/ScopeTraces.h"

namespace pavo {
namespace {

// `n` samples every `periodUs`, axis 0's command a wave with a spike now and then.
void Fill(ScopeBuffer& buffer, size_t n, int64_t periodUs, int phase) {
    for (size_t i = 0; i < n; ++i) {
        ScopeSample s;
        s.timeUs = int64_t(i) * periodUs;
        AxisReading& r = s.axes[0];
        r.valid = 0x7F;
        r.command = int32_t(1000 * std::sin(double(i + size_t(phase)) / 37.0)) +
                    ((i + size_t(phase)) % 97 == 0 ? 5000 : 0);
        buffer.Push(s);
    }
}

// The reference's span over live samples [begin, end), sample by sample: its value at the
// first moment, then every one of its own samples up to the last.
pf::PlotSpan ByEverySample(const ScopeView& view, const ScopeTraces& reference, double shiftS,
                           double scale, size_t begin, size_t end) {
    pf::PlotSpan s;
    s.Add(view.ReferenceAt(0, view.Time(begin)));
    const auto from = reference.IndexAt(view.Time(begin) - shiftS);
    const auto to = reference.IndexAt(view.Time(end - 1) - shiftS);
    if (to) {
        for (size_t j = from ? *from + 1 : 0; j <= *to; ++j) {
            s.Add(reference.Value(0, j) / scale);
        }
    }
    return s;
}

TEST(ScopeView, AReferencesSpanIsWhatItsEverySampleGivesFromItsSummary) {
    ScopeBuffer liveRing(20000), referenceRing(50000);
    Fill(liveRing, 20000, 10000, 0);      // 200 s at 10 ms
    Fill(referenceRing, 50000, 3000, 7);  // 150 s at 3 ms: finer, and starting later
    ScopeTraces live(liveRing), reference(referenceRing);
    live.SetTraces({{0, ScopeChannel::Command}});
    reference.SetTraces({{0, ScopeChannel::Command}});
    for (const double shiftS : {0.0, 12.345}) {
        for (const double scale : {1.0, 1000.0}) {
            SCOPED_TRACE("shift " + std::to_string(shiftS) + ", scale " + std::to_string(scale));
            ScopeView view;
            view.SetLive(&live);
            view.SetReference(&reference, shiftS);
            view.SetScales({scale, 1, 1});
            ASSERT_EQ(view.TraceCount(), 2u);
            const size_t spans[][2] = {{0, 1},         {0, 20000},    {1, 2},
                                       {500, 501},     {1234, 5678},  {14000, 16000},
                                       {16100, 20000}, {19999, 20000}};
            for (const auto& [begin, end] : spans) {
                const pf::PlotSpan want = ByEverySample(view, reference, shiftS, scale, begin, end);
                const pf::PlotSpan got = view.Span(1, begin, end);
                ASSERT_EQ(got.any, want.any) << begin << ".." << end;
                if (!want.any) {
                    continue;
                }
                EXPECT_DOUBLE_EQ(got.min, want.min) << begin << ".." << end;
                EXPECT_DOUBLE_EQ(got.max, want.max) << begin << ".." << end;
                EXPECT_DOUBLE_EQ(got.first, want.first) << begin << ".." << end;
                EXPECT_DOUBLE_EQ(got.last, want.last) << begin << ".." << end;
                EXPECT_EQ(got.gapFirst, want.gapFirst) << begin << ".." << end;
                EXPECT_EQ(got.gapLast, want.gapLast) << begin << ".." << end;
            }
        }
    }
}

}  // namespace
}  // namespace pavo
