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

    static constexpr const char* kAxisNames[4] = {"X", "Y", "Z", "U"};

    static ConfigDocument FromImage(const uint8_t* data, std::size_t size, std::string_view name);
    ConfigFile::Image ToImage() const;

    static ConfigDocument FromJson(std::string_view text, std::string_view name);
    // Fields in the block's order, slots in ascending order: a small change to the file
    // is a small change to the text.
    std::string ToJson() const;

    // Either form, told apart by its first byte (a document starts with '{', an image with
    // the present byte 0 or 1).
    static ConfigDocument FromBytes(std::string_view bytes, std::string_view name);
    static bool LooksLikeJson(std::string_view bytes);

    // Each difference from `a` to `b`, one line each: "slot 1 AXIS-Y: limit logic Low -> High".
    static std::vector<std::string> Differences(const ConfigDocument& a, const ConfigDocument& b);

    // One block per axis of every present module, in the window's words.
    std::string Show() const;

    // "slot 1 AXIS-Y", the way the program names an axis.
    static std::string Place(std::size_t slot, std::size_t axis);
};

}  // namespace pavo
