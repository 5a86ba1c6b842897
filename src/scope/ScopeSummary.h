#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Plot.h"
#include "scope/ScopeSample.h"

namespace pavo {

class ScopeBuffer;

// Extremes of every channel over blocks of samples, kept as the samples arrive, so that a
// stretch of the record is summed up from a few blocks instead of reading each sample. Blocks
// are aligned to sequence numbers and nest: kBlock samples, then kFanOut blocks of those, and
// so on while a block fits in the ring. Each level is a ring of its own, overwritten with the
// samples; a block is only read once all its samples are still held, so what it summed up is
// never stale.
class ScopeSummary {
public:
    static constexpr size_t kBlock = 8;
    static constexpr size_t kFanOut = 8;

    explicit ScopeSummary(size_t capacity);

    // Sample `seq` has arrived (one more than the last).
    void Add(uint64_t seq, const ScopeSample& sample);
    // Samples [begin, end) of one channel, all held in `buffer` (the one the samples went to).
    pf::PlotSpan Span(const ScopeBuffer& buffer, int axis, ScopeChannel channel, uint64_t begin,
                      uint64_t end) const;

    size_t MemoryBytes() const;

private:
    // One axis over one block: extremes of the samples with a value, in the channel's own type.
    struct Block {
        std::array<int32_t, 4> low{}, high{};  // command, encoder, speed, acceleration
        int64_t errorLow = 0, errorHigh = 0;   // following error
        uint8_t zeros = 0, ones = 0;           // the signals, a bit each: a sample low / high
        uint16_t valued = 0, missing = 0;      // a bit per channel: a sample with a value / without
    };
    using Extremes = std::array<int64_t, 2>;

    static void Take(Block& b, int channel, int64_t value);
    static void TakeBlock(Block& into, const Block& from);
    static Extremes Get(const Block& b, int channel);

    size_t Size(size_t level) const;  // samples in a block of `level`
    const Block& At(size_t level, uint64_t index, int axis) const;
    Block& At(size_t level, uint64_t index, int axis);
    // A piece of a stretch: a single sample (level 0, index its sequence number) or block
    // `index` of level - 1.
    struct Piece {
        size_t level = 0;
        uint64_t index = 0;
        bool mixed = false;  // a block with samples with and without a value
    };
    // The first (or last) value of a piece that has one, and whether a sample without a value
    // comes before (after) it in the piece.
    double PieceEdge(const ScopeBuffer& buffer, const Piece& piece, int axis, int channel,
                     bool fromStart, bool& gap) const;
    // The first (or last) sample of block `index` of `level` with a value, and whether one
    // without a value comes before (after) it; the block holds one with a value.
    void Edge(const ScopeBuffer& buffer, size_t level, uint64_t index, int axis, int channel,
              bool fromStart, double& value, bool& gap) const;

    std::vector<std::vector<Block>> levels_;  // per level: slot * kScopeAxes + axis
    std::vector<uint64_t> slots_;             // per level: blocks - 1, a mask
};

}  // namespace pavo
