#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "driver/MotionDriver.h"

namespace pavo {

// Wraps a driver and makes its calls fail: every call, or each call with a given chance
// (seeded, so a failing run can be repeated). A failing call still reaches the wrapped driver
// first, so its out parameters hold whatever that driver wrote, and then returns `code`.
class FaultyDriver : public MotionDriver {
public:
    explicit FaultyDriver(MotionDriver& inner) : inner_(inner) {}

    void FailAll(int16_t code) { SetChance(1.0, code); }
    void FailAtRandom(double chance, int16_t code, uint32_t seed) {
        SetChance(chance, code);
        rng_.seed(seed);
    }
    void Heal() { SetChance(0.0, 0); }
    // Calls made and calls failed since construction.
    uint64_t CallCount() const { return calls_; }
    uint64_t FailureCount() const { return failures_; }

#define PAVO_FAULTY_ENTRY(name, params, args) \
    int16_t name params override {            \
        return Pass(inner_.name args);        \
    }
    KV4MX_ENTRIES(PAVO_FAULTY_ENTRY)
#undef PAVO_FAULTY_ENTRY

private:
    void SetChance(double chance, int16_t code) {
        chance_ = chance;
        code_ = code;
    }
    int16_t Pass(int16_t result);

    MotionDriver& inner_;
    double chance_ = 0.0;
    int16_t code_ = 0;
    std::mt19937 rng_{1};
    uint64_t calls_ = 0;
    uint64_t failures_ = 0;
};

}  // namespace pavo
