#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/CardRecord.h"

namespace pavo {

class CardTable;

// The 928-byte configuration file: 8 records of 116 bytes, record r for slot r, each a
// present byte, three zero bytes and four 28-byte axis blocks. Little-endian, no header.
class ConfigFile {
public:
    static constexpr std::size_t kRecordSize = 116;
    static constexpr std::size_t kAxisBlockSize = 28;
    static constexpr std::size_t kFileSize = kRecordSize * kSlotCount;
    // Where a record's axis blocks start, and how much of a block the fields use (the rest
    // of the record and of each block is zero).
    static constexpr std::size_t kFirstAxisBlock = 4;
    static constexpr std::size_t kAxisBlockUsed = 26;
    using Image = std::array<uint8_t, kFileSize>;

    // Writes the table's axis settings to `path`. The new contents go to a file of their own
    // beside the old one and replace it only once complete, so a failure never costs the file
    // the controller had and two saves at once leave one whole file or the other. A `path`
    // that is there but is not a regular file (a folder, a link) is not replaced: the file
    // cannot be created. Failures are shown in message boxes.
    static void Save(CardTable& table, std::string_view path);
    // Reads `path`, checks that every module found at start-up is present in it, then fills
    // and applies each axis. Any failure is shown and leaves the table untouched.
    static void Load(CardTable& table, std::string_view path);

    // The file image for the modules in `slots`.
    static Image Encode(const CardTable& table, const std::vector<uint8_t>& slots);
    // Copies the file's values for one axis into `s` (the soft-limit source and limits only
    // when the file turns them on).
    static void DecodeAxis(const uint8_t* block, AxisSettings& s);

    // Every field of an axis block exactly as the file holds it, nothing left out or
    // corrected: the one-byte fields zero-extended, the soft-limit values whatever byte 6
    // says, the whole filter mask. Fields the block does not hold are left alone.
    static void ReadAxisBlock(const uint8_t* block, AxisSettings& s);
    // The inverse: writes every field of the block from `s` (one-byte fields their low byte).
    static void WriteAxisBlock(const AxisSettings& s, uint8_t* block);

    static constexpr std::size_t AxisBlockOffset(std::size_t slot, std::size_t axis) {
        return slot * kRecordSize + kFirstAxisBlock + axis * kAxisBlockSize;
    }
};

}  // namespace pavo
