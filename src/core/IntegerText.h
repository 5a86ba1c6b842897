#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pavo {

// The strict reading of a number typed into a window's edit: decimal digits filling the whole
// text, with a leading sign where the field takes one. Each window keeps its own ranges and
// messages; a value too large for any of them saturates at ±kSaturated instead of wrapping,
// so it is always seen as out of range.
class IntegerText {
public:
    static constexpr int64_t kSaturated = int64_t{1} << 40;

    struct Rules {
        bool sign = false;    // a leading '+' or '-' is taken
        bool blanks = false;  // spaces around the number are ignored
    };

    // Nothing for an empty text, a lone sign, or any other character.
    static std::optional<int64_t> Parse(std::string_view text, Rules rules);
};

}  // namespace pavo
