#pragma once

#include <cstdint>
#include <string>

namespace pavo {

class MotionDriver;

// The servo step of an axis's checklist: the servo is switched on, and passes when the
// amplifier reports in position within the time allowed with no alarm. The servo is left on
// (the next steps move the axis); a failure says which of the three it was.
class ServoCheck {
public:
    enum class Verdict { Waiting, Passed, Failed };

    ServoCheck(MotionDriver& driver, uint8_t slot, uint16_t axis, int64_t inpWithinMs)
        : driver_(driver), slot_(slot), axis_(axis), withinMs_(inpWithinMs) {}

    Verdict Start(int64_t nowMs);
    Verdict Poll(int64_t nowMs);

    Verdict GetVerdict() const { return verdict_; }
    const std::string& Diagnosis() const { return diagnosis_; }
    // How long INP took to come, once it has.
    int64_t InpAfterMs() const { return inpAfterMs_; }

private:
    Verdict Fail(std::string why);

    MotionDriver& driver_;
    uint8_t slot_;
    uint16_t axis_;
    int64_t withinMs_;
    int64_t startMs_ = 0, inpAfterMs_ = -1;
    Verdict verdict_ = Verdict::Waiting;
    std::string diagnosis_;
};

}  // namespace pavo
