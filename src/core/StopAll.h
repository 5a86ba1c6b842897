#pragma once

#include <cstdint>
#include <vector>

namespace pavo {

class CardTable;
class MotionDriver;

// Stops every axis of every module the card table holds, as each window's Stop does for one
// axis. Every module is asked, whatever the others answer.
class StopAll {
public:
    static constexpr int kKey = 12;  // F12, in every window
    static constexpr uint16_t kAllAxes = 0x0F;
    static constexpr uint16_t kStopCode = 38;

    struct Failure {
        uint8_t slot;
        int16_t result;
    };

    // The modules whose stop failed, in the table's order; empty when every stop succeeded.
    static std::vector<Failure> Run(MotionDriver& driver, const CardTable& table);
};

}  // namespace pavo
