#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace pavo {

class MotionDriver;

// One step of an axis's input checklist: the technician trips one input (or the simulated
// machine trips it for them) and the step passes when that input, and no other of the axis's
// switches and signals, turns active. An edge on another input names the wiring fault ("LIMIT+
// switch acts on the LIMIT- input"); an input already active names a stuck input or a wrong
// logic; nothing at all within the time allowed names an input not wired.
class InputCheck {
public:
    enum class Input { LimitMinus, LimitPlus, NearHome, Home, Index, Alarm, Emergency, InPosition };
    enum class Verdict { Waiting, Passed, Failed, Skipped, TimedOut };

    struct Info {
        Input input;
        uint16_t bit;             // of kv4mx_get_di_status
        std::string_view name;    // "LIMIT-"
        std::string_view prompt;  // "trip LIMIT- now"
    };
    static const Info& InfoOf(Input input);

    // `activeHigh`: the input's configured logic, so the raw level can be told from the state.
    // `trip` (may be empty): called with true once the check waits, and false when it ends,
    // to actuate the input without a person (the simulated machine).
    InputCheck(MotionDriver& driver, uint8_t slot, uint16_t axis, Input input, bool activeHigh,
               int64_t timeoutMs, std::function<void(bool on)> trip = {});

    // Reads where the inputs stand; a step starts only from its input inactive.
    Verdict Start(int64_t nowMs);
    // Reads the inputs again; the verdict once it is known.
    Verdict Poll(int64_t nowMs);
    void Skip();

    Verdict GetVerdict() const { return verdict_; }
    // What was seen, in the technician's words; empty while waiting or after a pass.
    const std::string& Diagnosis() const { return diagnosis_; }
    // The input as last read: its logical state, and the level on its wire.
    bool Active() const { return (last_ & InfoOf(input_).bit) != 0; }
    bool RawHigh() const { return Active() == activeHigh_; }

private:
    Verdict End(Verdict verdict, std::string diagnosis);
    bool Read(uint16_t& status);

    MotionDriver& driver_;
    uint8_t slot_;
    uint16_t axis_;
    Input input_;
    bool activeHigh_;
    int64_t timeoutMs_;
    std::function<void(bool)> trip_;
    int64_t startMs_ = 0;
    uint16_t baseline_ = 0, last_ = 0;
    bool tripped_ = false;
    Verdict verdict_ = Verdict::Waiting;
    std::string diagnosis_;
};

}  // namespace pavo
