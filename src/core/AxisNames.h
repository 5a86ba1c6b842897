#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pavo {

// The four axes of a module as the program names them: index 0..3, mask bit 1 << index, the
// letters X, Y, Z, U.
class AxisNames {
public:
    static constexpr int kCount = 4;
    static constexpr std::string_view kLetters = "XYZU";

    static constexpr char Letter(int index) { return kLetters[static_cast<size_t>(index & 3)]; }
    // The axis a one-bit mask names (0..3), or -1 for any other mask.
    static int IndexOfMask(uint32_t mask);
    // The mask of the axis `letter` names, or 0 for a letter that names none.
    static uint32_t MaskOfLetter(char letter);
    // "AXIS-Y": the tree's label and the command line's name of an axis.
    static std::string TreeLabel(int index);
    // The letters of every axis in `mask`, in the order X, Y, Z, U ("XZ").
    static std::string LettersOf(uint32_t mask);
};

}  // namespace pavo
