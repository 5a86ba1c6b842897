#include "core/IntegerText.h"

namespace pavo {

std::optional<int64_t> IntegerText::Parse(std::string_view text, Rules rules) {
    if (rules.blanks) {
        while (!text.empty() && text.front() == ' ')
            text.remove_prefix(1);
        while (!text.empty() && text.back() == ' ')
            text.remove_suffix(1);
    }
    bool negative = false;
    if (rules.sign && !text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value < kSaturated ? value * 10 + (c - '0') : kSaturated;
    }
    if (value > kSaturated)
        value = kSaturated;
    return negative ? -value : value;
}

}  // namespace pavo
