#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/CardRecord.h"
#include "core/ConfigFile.h"

namespace pavo {

// A configuration file's contents: which slots hold a module and every axis block field of
// each, exactly as the file holds them. It converts to and from the 928-byte image and an
// exported JSON document; image -> document -> image gives back the same bytes.
// Every fault raises ConfigError with one line naming `name`, the place and the fault.
class ConfigDocument {
public:
    struct Slot {
        bool present = false;
        AxisSettings axes[4];
    };
    std::array<Slot, kSlotCount> slots;
    // What a reading as the program loads noticed and passed over, one phrase each
    // ("bytes beyond 928 ignored (the file has 929)").
    std::vector<std::string> notes;

    enum class Reading {
        // Only a file as the program writes it, so that it comes back byte for byte.
        Exact,
        // Whatever the program's own load accepts, read the way a load reads it, each
        // departure from what the program writes named in `notes`.
        AsLoaded,
    };
    static ConfigDocument FromImage(const uint8_t* data, std::size_t size, std::string_view name,
                                    Reading reading = Reading::Exact);
    // The file as the program writes it: the soft-limit source and limits zero while soft
    // limits are off.
    ConfigFile::Image ToImage() const;

    // The values as the file will hold them (soft-limit values zero while soft limits are
    // off).
    static ConfigDocument FromJson(std::string_view text, std::string_view name);
    // Fields in the block's order, slots in ascending order: a small change to the file
    // is a small change to the text.
    std::string ToJson() const;

    // Either form: a document starts with '{' and holds no zero byte, which every file the
    // program writes does.
    static ConfigDocument FromBytes(std::string_view bytes, std::string_view name,
                                    Reading reading = Reading::Exact);
    static bool LooksLikeJson(std::string_view bytes);

    // Each difference from `a` to `b` in what a load takes, one line each:
    // "slot 1 AXIS-Y: limit logic Low -> High".
    static std::vector<std::string> Differences(const ConfigDocument& a, const ConfigDocument& b);

    // One block per axis of every present module, in the window's words, what a load takes
    // (no soft-limit values while soft limits are off); the notes below the module list.
    std::string Show() const;

    // "slot 1 AXIS-Y", the way the program names an axis.
    static std::string Place(std::size_t slot, std::size_t axis);
};

}  // namespace pavo
