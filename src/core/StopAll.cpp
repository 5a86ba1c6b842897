/*
 * Sends each slot in the card table one stop call covering four axes, and gathers the slots whose
 * answer is not 0.
 */
#include "core/StopAll.h"

#include "core/CardTable.h"
#include "driver/MotionDriver.h"

namespace pavo {

std::vector<StopAll::Failure> StopAll::Run(MotionDriver& driver, const CardTable& table) {
    std::vector<Failure> failures;
    for (uint8_t slot : table.Slots()) {
        const int16_t result = driver.kv4mx_stop_move(slot, kAllAxes, kStopCode);
        if (result != 0) {
            failures.push_back({slot, result});
        }
    }
    return failures;
}

}  // namespace pavo
