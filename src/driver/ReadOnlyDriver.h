#pragma once

#include <cstdint>
#include <string_view>

#include "driver/MotionDriver.h"

namespace pavo {

// A driver that lets only questions through: the entries that find, open and close the modules
// and read their state reach `inner`; every setting, move, stop and counter write is kept from
// it and answered with success, so the windows look as they do in use while nothing on the
// machine changes. For picturing the windows over a driver that may have motors behind it.
class ReadOnlyDriver : public MotionDriver {
public:
    explicit ReadOnlyDriver(MotionDriver& inner) : inner_(inner) {}

    // True for the entries that change nothing on the modules.
    static bool IsQuestion(std::string_view entry);

    // How many calls were kept from the inner driver.
    int HeldBack() const { return heldBack_; }

#define PAVO_READ_ONLY_DECLARE(name, params, args) int16_t name params override;
    KV4MX_ENTRIES(PAVO_READ_ONLY_DECLARE)
#undef PAVO_READ_ONLY_DECLARE

private:
    MotionDriver& inner_;
    int heldBack_ = 0;
};

}  // namespace pavo
