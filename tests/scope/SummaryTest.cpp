// The ring's summary of extremes: the plot's columns drawn from it are the columns a plain
// scan of every sample gives, and the ring with its summary stays within its memory budget.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/Plot.h"
#include "scope/ScopeBuffer.h"
#include "scope/ScopeTraces.h"

namespace pavo {
namespace {

// The same samples read one by one: PlotData's own Span.
class Scanned : public pf::PlotData {
public:
    explicit Scanned(const ScopeTraces& traces) : traces_(traces) {}
    size_t Count() const override { return traces_.Count(); }
    double Time(size_t i) const override { return traces_.Time(i); }
    double Value(int trace, size_t i) const override { return traces_.Value(trace, i); }

private:
    const ScopeTraces& traces_;
};

// Which reads fail, sample by sample.
enum class Faults {
    None,
    Runs,      // stretches of failed reads, one over several blocks
    Scattered  // one read in about seven
};

// Samples 10 ms apart (two at times at the same microsecond) with moves, spikes, signals
// toggling and the servo off for a while; `faults` takes reads away.
void Fill(ScopeBuffer& buffer, uint64_t count, Faults faults) {
    uint32_t random = 12345;
    const auto next = [&] { return random = random * 1103515245u + 12345u; };
    for (uint64_t i = 0; i < count; ++i) {
        ScopeSample s;
        s.timeUs = int64_t(i) * 10000 - (i % 17 == 5 ? 10000 : 0);
        for (size_t a = 0; a < kScopeAxes; ++a) {
            AxisReading& r = s.axes[a];
            r.command = int32_t((i * 37 + a * 1000) % 5000) - 2500;
            r.encoder = r.command - int32_t(next() % 9);
            r.speed = i % 97 == 13 ? 2147483647 : int32_t(next() % 2001) - 1000;
            r.acceleration = int32_t((i / 50) % 2 == 0 ? i % 50 : -(i % 50)) * 100;
            if (a == 2) {  // counters far apart: a following error beyond 32 bits
                r.command = 2147483647 - int32_t(i % 3);
                r.encoder = -2147483647 - 1;
            }
            r.inputs = uint16_t(((i / 23) % 2 ? scope_input::Drive : 0) |
                                (i % 61 == 0 ? scope_input::LimitPlus : 0) |
                                (next() % 5 == 0 ? scope_input::Origin : 0));
            r.servoOn = (i / 300) % 3 == 1 ? 0 : 1;
            r.valid = 0x7f;
            const uint64_t m = i % 1000;  // runs that end on a block's edge and inside one
            if (faults == Faults::Runs && ((m >= 100 && m < 103) || (m >= 300 && m < 317) ||
                                           (m >= 640 && m < 800) || (i % 211 == 7 && a == 1))) {
                r.valid = a == 0 ? uint8_t(0) : uint8_t(0x7f & ~scope_read::Inputs);
            }
            if (faults == Faults::Scattered && next() % 7 == 0) {
                r.valid &= uint8_t(~(1u << (next() % 7)));
            }
        }
        buffer.Push(s);
    }
}

void ExpectSameColumns(const std::vector<pf::PlotColumn>& want,
                       const std::vector<pf::PlotColumn>& got, const std::string& where) {
    ASSERT_EQ(want.size(), got.size()) << where;
    for (size_t k = 0; k < want.size(); ++k) {
        const pf::PlotColumn &w = want[k], &g = got[k];
        EXPECT_TRUE(w.x == g.x && w.min == g.min && w.max == g.max && w.first == g.first &&
                    w.last == g.last && w.gapBefore == g.gapBefore)
            << where << ", column " << k << " at x " << w.x << ": want " << w.min << ".." << w.max
            << " " << w.first << "->" << w.last << (w.gapBefore ? " gap" : "") << ", got x " << g.x
            << " " << g.min << ".." << g.max << " " << g.first << "->" << g.last
            << (g.gapBefore ? " gap" : "");
    }
}

TEST(ScopeSummary, GivesTheColumnsAPlainScanOfEverySampleGives) {
    struct Case {
        const char* name;
        size_t capacity;
        uint64_t pushed;
        Faults faults;
        uint64_t clearAt;     // the ring is cleared after this many samples (0: never)
        uint64_t first, end;  // the stretch shown, from the oldest held (UINT64_MAX: all)
        int width;
    };
    const Case cases[] = {
        {"many samples per column", 60000, 60000, Faults::None, 0, 0, UINT64_MAX, 1000},
        {"a few per column, over partial blocks", 5000, 4321, Faults::Runs, 0, 3, 4000, 617},
        {"one sample per column", 3000, 2000, Faults::Runs, 0, 0, UINT64_MAX, 2400},
        {"the ring overwritten", 1000, 5555, Faults::Runs, 0, 0, UINT64_MAX, 90},
        {"overwritten, a capture within it", 1000, 5555, Faults::Scattered, 0, 145, 826, 77},
        {"scattered failed reads", 20000, 20000, Faults::Scattered, 0, 0, UINT64_MAX, 333},
        {"a ring smaller than a block", 5, 23, Faults::Runs, 0, 0, UINT64_MAX, 3},
        {"cleared mid-block", 2000, 3001, Faults::Runs, 1237, 0, UINT64_MAX, 250},
        {"everything in one column", 4096, 4096, Faults::Runs, 0, 0, UINT64_MAX, 1},
    };
    for (const Case& c : cases) {
        ScopeBuffer buffer(c.capacity);
        if (c.clearAt != 0) {
            Fill(buffer, c.clearAt, c.faults);
            buffer.Clear();
        }
        Fill(buffer, c.pushed - c.clearAt, c.faults);
        ScopeTraces traces(buffer);
        std::vector<ScopeTraces::Trace> all;
        for (int a = 0; a < kScopeAxes; ++a) {
            for (int ch = 0; ch < kScopeChannels; ++ch) {
                all.push_back({a, static_cast<ScopeChannel>(ch)});
            }
        }
        traces.SetTraces(all);
        const uint64_t held = buffer.FirstSeq();
        traces.SetRange(held + c.first, c.end == UINT64_MAX ? c.end : held + c.end);
        const Scanned scanned(traces);
        ASSERT_GT(traces.Count(), 0u) << c.name;
        const double t0 = traces.Time(0), t1 = traces.Time(traces.Count() - 1) + 0.005;
        // The whole stretch, and a view that starts and ends inside it.
        for (const auto& [from, to] :
             {std::pair{t0, t1}, std::pair{t0 + (t1 - t0) * 0.137, t0 + (t1 - t0) * 0.861}}) {
            pf::PlotColumnSplit split;
            pf::SplitColumns(traces, from, to, c.width, split);
            std::vector<std::vector<pf::PlotColumn>> got(all.size());
            pf::DecimateTraces(traces, split, got);
            std::vector<pf::PlotColumn> want;
            for (size_t k = 0; k < all.size(); ++k) {
                pf::DecimateTrace(scanned, int(k), from, to, c.width, want);
                ExpectSameColumns(want, got[k],
                                  std::string(c.name) + ", axis " + std::to_string(all[k].axis) +
                                      " channel " + std::to_string(int(all[k].channel)));
            }
        }
    }
}

TEST(ScopeSummary, AnyStretchSumsUpAsItsSamplesDo) {
    // Stretches of every length at every offset of a ring turned over a few times.
    ScopeBuffer buffer(700);
    Fill(buffer, 2345, Faults::Runs);
    uint32_t random = 99;
    for (int n = 0; n < 3000; ++n) {
        random = random * 1103515245u + 12345u;
        uint64_t begin = buffer.FirstSeq() + (random >> 8) % buffer.Size();
        // Often on a block's edge: where the stretch opens with a whole block.
        const uint64_t align = n % 3 == 0 ? 64 : n % 3 == 1 ? 8 : 1;
        if (begin - begin % align >= buffer.FirstSeq()) {
            begin -= begin % align;
        }
        const uint64_t end = begin + 1 + (random >> 3) % (buffer.EndSeq() - begin);
        for (int ch = 0; ch < kScopeChannels; ++ch) {
            const auto channel = static_cast<ScopeChannel>(ch);
            const int axis = int(random % kScopeAxes);
            pf::PlotSpan want;
            for (uint64_t seq = begin; seq < end; ++seq) {
                const auto v = ChannelValue(buffer.BySeq(seq).axes[size_t(axis)], channel);
                want.Add(v ? *v : NAN);
            }
            const pf::PlotSpan got = buffer.Span(axis, channel, begin, end);
            ASSERT_EQ(want.any, got.any) << begin << ".." << end << " channel " << ch;
            ASSERT_EQ(want.gapFirst, got.gapFirst) << begin << ".." << end << " channel " << ch;
            ASSERT_EQ(want.gapLast, got.gapLast) << begin << ".." << end << " channel " << ch;
            if (want.any) {
                ASSERT_EQ(want.min, got.min) << begin << ".." << end << " channel " << ch;
                ASSERT_EQ(want.max, got.max) << begin << ".." << end << " channel " << ch;
                ASSERT_EQ(want.first, got.first) << begin << ".." << end << " channel " << ch;
                ASSERT_EQ(want.last, got.last) << begin << ".." << end << " channel " << ch;
            }
        }
    }
    EXPECT_FALSE(buffer.Span(0, ScopeChannel::Command, 0, buffer.FirstSeq()).any)
        << "samples no longer held are not summed up";
}

TEST(ScopeSummary, TheRingWithItsSummaryStaysWithinItsMemoryBudget) {
    // Ten minutes at 10 ms of ten channels of three axes: 80 bytes a sample for the readings,
    // under 1 byte a sample and channel for the summary.
    const ScopeBuffer buffer;
    const double perChannelSample =
        double(buffer.MemoryBytes()) /
        double(buffer.Capacity() * size_t(kScopeAxes) * size_t(kScopeChannels));
    EXPECT_LE(perChannelSample, 3.6);
    EXPECT_GE(perChannelSample, double(sizeof(ScopeSample)) / (kScopeAxes * kScopeChannels))
        << "the readings themselves are counted";
}

}  // namespace
}  // namespace pavo
