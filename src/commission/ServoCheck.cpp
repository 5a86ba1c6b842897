/*
 * Switches an axis's servo on, then watches its inputs until in-position comes, an alarm shows or
 * the time runs out. Start() notes the start time and makes the first poll itself; the caller
 * repeats Poll() on the same clock while the verdict is Waiting.
 */
#include "commission/ServoCheck.h"

#include "core/ErrorText.h"
#include "driver/MotionDriver.h"
#include "kv4mx/kv4mx.h"

namespace pavo {

ServoCheck::Verdict ServoCheck::Start(int64_t nowMs) {
    verdict_ = Verdict::Waiting;
    diagnosis_.clear();
    startMs_ = nowMs;
    const int16_t result = driver_.kv4mx_servo_on(slot_, axis_, 1, 0);
    if (result != 0) {
        return Fail("kv4mx_servo_on() answered " + std::to_string(result) + " (" +
                    std::string(ErrorText::Name(result)) + ")");
    }
    return Poll(nowMs);
}

ServoCheck::Verdict ServoCheck::Poll(int64_t nowMs) {
    // A settled verdict stays until the next Start(), so later polls leave the driver alone.
    if (verdict_ != Verdict::Waiting) {
        return verdict_;
    }
    uint16_t inputs = 0;
    const int16_t result = driver_.kv4mx_get_di_status(slot_, axis_, &inputs);
    if (result != 0) {
        return Fail("kv4mx_get_di_status() answered " + std::to_string(result));
    }
    // Tested before INP: an axis showing both signals fails.
    if (inputs & KV4MX_DI_ALARM) {
        return Fail("the amplifier reports an alarm (ALM) with the servo on");
    }
    if (inputs & KV4MX_DI_INP) {
        inpAfterMs_ = nowMs - startMs_;
        verdict_ = Verdict::Passed;
        return verdict_;
    }
    // Tested last, so an INP seen by a late poll still passes.
    if (nowMs - startMs_ >= withinMs_) {
        return Fail("no in-position (INP) within " + std::to_string(withinMs_) +
                    " ms of the servo on: not wired, or the amplifier is not ready");
    }
    return verdict_;
}

ServoCheck::Verdict ServoCheck::Fail(std::string why) {
    verdict_ = Verdict::Failed;
    diagnosis_ = std::move(why);
    return verdict_;
}

}  // namespace pavo
