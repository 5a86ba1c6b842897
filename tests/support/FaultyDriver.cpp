/*
 * Decides, for each forwarded call, whether the wrapped driver's own result or the fault code goes
 * back.
 */
#include "support/FaultyDriver.h"

namespace pavo {

int16_t FaultyDriver::Pass(int16_t result) {
    ++calls_;
    if (chance_ <= 0.0)
        return result;
    const bool fail =
        chance_ >= 1.0 || std::uniform_real_distribution<double>(0.0, 1.0)(rng_) < chance_;
    if (!fail)
        return result;
    ++failures_;
    return code_;
}

}  // namespace pavo
