/*
 * Keeps a pyramid of extremes over blocks of samples and answers range queries from it. Add folds
 * a sample into the lowest level and passes each completed block to its parent; Span covers a
 * range with the largest aligned blocks, merges their extremes, then goes back to the buffer for
 * the first and last values. Samples have to arrive with consecutive numbers, because a block is
 * cleared by its first sample and handed up by its last.
 */
#include "scope/ScopeSummary.h"

#include <algorithm>
#include <cmath>

#include "scope/ScopeBuffer.h"

namespace pavo {

namespace {

// Channels from Drive on are signals and use bit (channel - kFirstSignal) of `zeros` and `ones`;
// Alarm, channel 9, lands on bit 4. The order of ScopeChannel therefore matters here.
constexpr int kFirstSignal = static_cast<int>(ScopeChannel::Drive);

// Where command, encoder, speed and acceleration keep their extremes in a block.
int WordOf(int channel) {
    switch (static_cast<ScopeChannel>(channel)) {
        case ScopeChannel::Command:
            return 0;
        case ScopeChannel::Encoder:
            return 1;
        case ScopeChannel::Speed:
            return 2;
        case ScopeChannel::Acceleration:
            return 3;
        default:
            // Callers sort out the signals first, so for them -1 means the following error, which
            // has its own 64-bit pair.
            return -1;
    }
}

double ValueAt(const ScopeBuffer& buffer, uint64_t seq, int axis, int channel) {
    const auto v =
        ChannelValue(buffer.BySeq(seq).axes[size_t(axis)], static_cast<ScopeChannel>(channel));
    // NAN stands for "no value"; callers test it with std::isnan before using the number in a
    // comparison.
    return v ? *v : NAN;
}

}  // namespace

ScopeSummary::ScopeSummary(size_t capacity) {
    // For a capacity of 1000 the levels have blocks of 8, 64 and 512 samples, with 128, 32 and 4
    // slots. A capacity below kBlock gives no level at all; Add then does nothing and Span reads
    // single samples.
    for (size_t size = kBlock; size <= capacity; size *= kFanOut) {
        // Every block that holds a sample still in the ring, and the one being filled; a power
        // of two, so a block's place is a mask away.
        uint64_t slots = 1;
        while (slots < capacity / size + 2) {
            slots *= 2;
        }
        slots_.push_back(slots - 1);
        levels_.emplace_back(size_t(slots) * kScopeAxes);
    }
}

size_t ScopeSummary::Size(size_t level) const {
    size_t size = kBlock;
    for (size_t l = 0; l < level; ++l) {
        size *= kFanOut;
    }
    return size;
}

const ScopeSummary::Block& ScopeSummary::At(size_t level, uint64_t index, int axis) const {
    // The mask wraps the block number into the ring: with 128 slots, block 130 shares slot 2 with
    // block 2. The axes of a slot lie side by side.
    return levels_[level][size_t(index & slots_[level]) * kScopeAxes + size_t(axis)];
}

ScopeSummary::Block& ScopeSummary::At(size_t level, uint64_t index, int axis) {
    return levels_[level][size_t(index & slots_[level]) * kScopeAxes + size_t(axis)];
}

void ScopeSummary::Take(Block& b, int channel, int64_t value) {
    const auto bit = static_cast<uint16_t>(1u << channel);
    // The first value replaces the zeros a cleared block starts with; otherwise values 50 and 70
    // would give a minimum of 0.
    const bool first = (b.valued & bit) == 0;
    b.valued |= bit;
    if (channel >= kFirstSignal) {
        const auto signal = static_cast<uint8_t>(1u << (channel - kFirstSignal));
        (value != 0 ? b.ones : b.zeros) |= signal;
    } else if (const int w = WordOf(channel); w >= 0) {
        const auto v = static_cast<int32_t>(value);
        b.low[size_t(w)] = first ? v : std::min(b.low[size_t(w)], v);
        b.high[size_t(w)] = first ? v : std::max(b.high[size_t(w)], v);
    } else {
        b.errorLow = first ? value : std::min(b.errorLow, value);
        b.errorHigh = first ? value : std::max(b.errorHigh, value);
    }
}

ScopeSummary::Extremes ScopeSummary::Get(const Block& b, int channel) {
    if (channel >= kFirstSignal) {
        const auto signal = static_cast<uint8_t>(1u << (channel - kFirstSignal));
        // Seen low and high gives {0, 1}, just high {1, 1}, just low {0, 0}. A signal without any
        // value would give {1, 0}, so check `valued` before calling.
        return {(b.zeros & signal) != 0 ? 0 : 1, (b.ones & signal) != 0 ? 1 : 0};
    }
    if (const int w = WordOf(channel); w >= 0) {
        return {b.low[size_t(w)], b.high[size_t(w)]};
    }
    return {b.errorLow, b.errorHigh};
}

void ScopeSummary::TakeBlock(Block& into, const Block& from) {
    for (int c = 0; c < kScopeChannels; ++c) {
        if ((from.valued & (1u << c)) != 0) {
            // Taking both extremes as if they were samples yields the same result as taking all
            // the samples under `from`.
            const Extremes e = Get(from, c);
            Take(into, c, e[0]);
            Take(into, c, e[1]);
        }
    }
    into.missing |= from.missing;
}

void ScopeSummary::Add(uint64_t seq, const ScopeSample& sample) {
    if (levels_.empty()) {
        return;
    }
    uint64_t index = seq / kBlock;
    for (int axis = 0; axis < kScopeAxes; ++axis) {
        Block& b = At(0, index, axis);
        // The slot still holds an older block until the first sample of the new one clears it.
        if (seq % kBlock == 0) {
            b = Block{};
        }
        for (int c = 0; c < kScopeChannels; ++c) {
            const auto v = ChannelValue(sample.axes[size_t(axis)], static_cast<ScopeChannel>(c));
            if (v) {
                Take(b, c, static_cast<int64_t>(*v));
            } else {
                b.missing |= static_cast<uint16_t>(1u << c);
            }
        }
    }
    if ((seq + 1) % kBlock != 0) {
        return;
    }
    // A block is complete: it goes into the one above it, and so on up while they complete.
    for (size_t level = 0; level + 1 < levels_.size(); ++level) {
        // Sample 63 completes block 7 of the lowest level, which completes block 0 above it, which
        // in turn opens block 0 of the third level, if there is one; there the climb stops, as 1
        // is not a multiple of 8.
        const uint64_t parent = index / kFanOut;
        for (int axis = 0; axis < kScopeAxes; ++axis) {
            Block& p = At(level + 1, parent, axis);
            if (index % kFanOut == 0) {
                p = Block{};
            }
            TakeBlock(p, At(level, index, axis));
        }
        if ((index + 1) % kFanOut != 0) {
            break;
        }
        index = parent;
    }
}

pf::PlotSpan ScopeSummary::Span(const ScopeBuffer& buffer, int axis, ScopeChannel channel,
                                uint64_t begin, uint64_t end) const {
    const int c = static_cast<int>(channel);
    const auto bit = static_cast<uint16_t>(1u << c);
    // The stretch is cut into the largest blocks that fit, single samples at its ends. Each
    // gives its extremes; the first and last values are read only from the first and last
    // piece with a value.
    pf::PlotSpan span;
    Piece first, last;
    bool gapBefore = false, gapAfter = false;  // a piece without a value before / after those
    uint64_t seq = begin;
    while (seq < end) {
        Piece piece;
        // The piece grows while `seq` is aligned to the next size and enough samples remain. With
        // two or more levels, [6, 200) becomes samples 6 and 7, seven blocks of 8 up to 64, two of
        // 64 up to 192 and one of 8: twelve pieces for 194 samples.
        uint64_t size = 1;
        for (uint64_t next = kBlock;
             piece.level < levels_.size() && seq % next == 0 && end - seq >= next;
             next *= kFanOut) {
            ++piece.level;
            size = next;
        }
        piece.index = seq / size;
        seq += size;
        double low = 0, high = 0;
        if (piece.level == 0) {
            low = high = ValueAt(buffer, piece.index, axis, c);
            if (std::isnan(low)) {
                (span.any ? gapAfter : gapBefore) = true;
                continue;
            }
        } else {
            const Block& b = At(piece.level - 1, piece.index, axis);
            if ((b.valued & bit) == 0) {
                (span.any ? gapAfter : gapBefore) = true;
                continue;
            }
            piece.mixed = (b.missing & bit) != 0;
            const Extremes e = Get(b, c);
            low = static_cast<double>(e[0]);
            high = static_cast<double>(e[1]);
        }
        if (!span.any) {
            span.any = true;
            span.min = low;
            span.max = high;
            first = piece;
        } else {
            span.min = std::min(span.min, low);
            span.max = std::max(span.max, high);
        }
        last = piece;
        // A gap between two pieces with values is forgotten here, so what remains at the end is a
        // gap after the last value.
        gapAfter = false;
    }
    if (!span.any) {
        // True when samples were there but none had a value, false for an empty range.
        span.gapFirst = span.gapLast = gapBefore;
        return span;
    }
    // PieceEdge resets this at each call, so the gap found in the first piece does not leak into
    // the last, even when both are the same block.
    bool inside = false;
    span.first = PieceEdge(buffer, first, axis, c, true, inside);
    span.gapFirst = gapBefore || inside;
    span.last = PieceEdge(buffer, last, axis, c, false, inside);
    span.gapLast = gapAfter || inside;
    return span;
}

double ScopeSummary::PieceEdge(const ScopeBuffer& buffer, const Piece& piece, int axis, int channel,
                               bool fromStart, bool& gap) const {
    gap = false;
    if (piece.level == 0) {
        return ValueAt(buffer, piece.index, axis, channel);
    }
    const size_t level = piece.level - 1;
    if (!piece.mixed) {
        const uint64_t size = Size(level);
        // Each sample of an unmixed block has a value, so its edge is known by number: block 5 of
        // the lowest level runs from sample 40 to 47.
        return ValueAt(buffer, fromStart ? piece.index * size : piece.index * size + size - 1, axis,
                       channel);
    }
    double value = 0;
    Edge(buffer, level, piece.index, axis, channel, fromStart, value, gap);
    return value;
}

void ScopeSummary::Edge(const ScopeBuffer& buffer, size_t level, uint64_t index, int axis,
                        int channel, bool fromStart, double& value, bool& gap) const {
    // Requires a value somewhere in the block. Each level down looks at up to kFanOut children, so
    // the cost grows with the number of levels, not with the samples covered.
    const auto bit = static_cast<uint16_t>(1u << channel);
    gap = false;
    // Down through the blocks that hold both kinds, to the first (last) with a value.
    for (;;) {
        if (level == 0) {
            const uint64_t start = index * kBlock;
            for (uint64_t k = 0; k < kBlock; ++k) {
                value =
                    ValueAt(buffer, fromStart ? start + k : start + kBlock - 1 - k, axis, channel);
                if (!std::isnan(value)) {
                    return;
                }
                gap = true;
            }
            return;  // not reached: the block holds a sample with a value
        }
        const uint64_t size = Size(level - 1);
        uint64_t child = 0;
        bool mixed = false;
        for (uint64_t k = 0; k < kFanOut; ++k) {
            // From the end, the children of block 2 are tried as 23, 22 and so on down to 16.
            child = fromStart ? index * kFanOut + k : index * kFanOut + kFanOut - 1 - k;
            const Block& b = At(level - 1, child, axis);
            if ((b.valued & bit) == 0) {
                // Stays set through the further descent, since a skipped child lies outside the
                // value found whatever follows below.
                gap = true;
                continue;
            }
            mixed = (b.missing & bit) != 0;
            break;
        }
        if (!mixed) {
            value =
                ValueAt(buffer, fromStart ? child * size : child * size + size - 1, axis, channel);
            return;
        }
        --level;
        // The chosen child holds both kinds, so its own edge may lack a value and the search
        // repeats one level lower.
        index = child;
    }
}

size_t ScopeSummary::MemoryBytes() const {
    // Uses capacity rather than size, to count what the vectors have reserved.
    size_t bytes = slots_.capacity() * sizeof(uint64_t);
    for (const auto& level : levels_) {
        bytes += level.capacity() * sizeof(Block);
    }
    return bytes;
}

}  // namespace pavo
