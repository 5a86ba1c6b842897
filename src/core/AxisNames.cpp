/*
 * Converts between an axis's index, mask bit, letter and tree label, all resting on the order of
 * `kLetters`.
 */
#include "core/AxisNames.h"

namespace pavo {

int AxisNames::IndexOfMask(uint32_t mask) {
    for (int i = 0; i < kCount; ++i) {
        if (mask == (1u << i))
            return i;
    }
    return -1;
}

// The match is case-sensitive: 'Z' sits at position 2 and gives 4, while 'z' gives 0.
uint32_t AxisNames::MaskOfLetter(char letter) {
    const size_t at = kLetters.find(letter);
    return at == std::string_view::npos ? 0 : 1u << at;
}

std::string AxisNames::TreeLabel(int index) {
    return std::string("AXIS-") + Letter(index);
}

std::string AxisNames::LettersOf(uint32_t mask) {
    std::string letters;
    for (int i = 0; i < kCount; ++i) {
        if (mask & (1u << i))
            letters += Letter(i);
    }
    return letters;
}

}  // namespace pavo
