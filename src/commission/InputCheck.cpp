/*
 * Judges one input by comparing status words: Start stores a baseline and Poll looks for bits that
 * differ from it. A rise on the expected bit alone passes, a change on another watched bit fails,
 * and no change until the timeout ends the step. The caller keeps polling while the verdict is
 * Waiting. End is the common exit, which records the outcome and releases the simulated trip;
 * after it Poll repeats the verdict without reading the driver.
 */
#include "commission/InputCheck.h"

#include <iterator>

#include "driver/MotionDriver.h"
#include "kv4mx/kv4mx.h"

namespace pavo {

namespace {

using Input = InputCheck::Input;

// Rows stand in the order of the Input enum, since InfoOf indexes the table by the enum's value; a
// row out of place would check the wrong bit.
constexpr InputCheck::Info kInfos[] = {
    {Input::LimitMinus, KV4MX_DI_LIMIT_MINUS, "LIMIT-", "trip LIMIT- now"},
    {Input::LimitPlus, KV4MX_DI_LIMIT_PLUS, "LIMIT+", "trip LIMIT+ now"},
    {Input::NearHome, KV4MX_DI_NEAR_HOME, "near home", "trip the near-home switch now"},
    {Input::Home, KV4MX_DI_HOME, "home", "trip the home switch now"},
    {Input::Index, KV4MX_DI_INDEX, "index", "turn the motor until the encoder's index passes"},
    {Input::Alarm, KV4MX_DI_ALARM, "ALM", "raise the amplifier's alarm now"},
    {Input::Emergency, KV4MX_DI_EMERGENCY, "EMG", "press the emergency stop now"},
    {Input::InPosition, KV4MX_DI_INP, "INP", "bring the amplifier in position now"},
};

// The inputs a wiring fault shows on: the switches and the amplifier's signals. DRV follows
// the drive, the index passes with any turn of the motor, INP comes and goes with the servo:
// they are watched only when checked.
constexpr uint16_t kWired = KV4MX_DI_LIMIT_PLUS | KV4MX_DI_LIMIT_MINUS | KV4MX_DI_EMERGENCY |
                            KV4MX_DI_ALARM | KV4MX_DI_HOME | KV4MX_DI_NEAR_HOME;

std::string NameOfBit(uint16_t bit) {
    for (const InputCheck::Info& info : kInfos) {
        if (info.bit == bit) {
            return std::string(info.name);
        }
    }
    return "an unnamed";
}

// The lowest bit set in `bits`.
uint16_t FirstBit(uint16_t bits) {
    // Two's complement negation keeps the lowest set bit and flips those above it, so the AND
    // leaves that bit alone: 0b0110 gives 0b0010, and 0 gives 0.
    return static_cast<uint16_t>(bits & (~bits + 1));
}

}  // namespace

const InputCheck::Info& InputCheck::InfoOf(Input input) {
    return kInfos[static_cast<size_t>(input) % std::size(kInfos)];
}

InputCheck::InputCheck(MotionDriver& driver, uint8_t slot, uint16_t axis, Input input,
                       bool activeHigh, int64_t timeoutMs, std::function<void(bool on)> trip)
    : driver_(driver),
      slot_(slot),
      axis_(axis),
      input_(input),
      activeHigh_(activeHigh),
      timeoutMs_(timeoutMs),
      trip_(std::move(trip)) {}

bool InputCheck::Read(uint16_t& status) {
    const int16_t result = driver_.kv4mx_get_di_status(slot_, axis_, &status);
    if (result != 0) {
        End(Verdict::Failed, "kv4mx_get_di_status() answered " + std::to_string(result));
        return false;
    }
    last_ = status;
    return true;
}

InputCheck::Verdict InputCheck::Start(int64_t nowMs) {
    verdict_ = Verdict::Waiting;
    diagnosis_.clear();
    startMs_ = nowMs;
    uint16_t status = 0;
    if (!Read(status)) {
        return verdict_;
    }
    const Info& info = InfoOf(input_);
    if (status & info.bit) {
        return End(Verdict::Failed, std::string(info.name) +
                                        " reads active before it was tripped: stuck active, "
                                        "or its logic is set the wrong way round");
    }
    // The baseline is taken before the trip, else the tripped level would already be in it and
    // Poll would see no rise.
    baseline_ = status;
    if (trip_) {
        trip_(true);
        tripped_ = true;
    }
    return verdict_;
}

InputCheck::Verdict InputCheck::Poll(int64_t nowMs) {
    if (verdict_ != Verdict::Waiting) {
        return verdict_;
    }
    uint16_t status = 0;
    if (!Read(status)) {
        return verdict_;
    }
    const Info& info = InfoOf(input_);
    // Changes are measured against the baseline, so another switch already active at the start is
    // tolerated while it stays so, but its release counts as much as a rise.
    const uint16_t watched = static_cast<uint16_t>(kWired | info.bit);
    const uint16_t rose = static_cast<uint16_t>(status & ~baseline_ & watched);
    const uint16_t fell = static_cast<uint16_t>(~status & baseline_ & watched);
    const uint16_t others = static_cast<uint16_t>((rose | fell) & ~info.bit);
    // Tested before the pass: when LIMIT- is checked and both limits rise in one poll, the step
    // fails with "LIMIT- switch acts on the LIMIT+ input as well". With several others, the lowest
    // bit is named.
    if (others != 0) {
        const uint16_t other = FirstBit(others);
        const std::string what =
            std::string(info.name) + " switch acts on the " + NameOfBit(other) + " input";
        return End(Verdict::Failed, (rose & info.bit) ? what + " as well" : what);
    }
    if (rose & info.bit) {
        return End(Verdict::Passed, "");
    }
    // Comes last, so an edge read in the very poll that reaches the timeout still decides the
    // verdict.
    if (nowMs - startMs_ >= timeoutMs_) {
        // In seconds when whole, else in ms: half a second is never shown as "0 s".
        const std::string within = timeoutMs_ % 1000 == 0 ? std::to_string(timeoutMs_ / 1000) + " s"
                                                          : std::to_string(timeoutMs_) + " ms";
        return End(Verdict::TimedOut, "no input changed within " + within + ": " +
                                          std::string(info.name) +
                                          " is not wired, or stuck inactive");
    }
    return verdict_;
}

void InputCheck::Skip() {
    if (verdict_ == Verdict::Waiting) {
        End(Verdict::Skipped, "skipped");
    }
}

InputCheck::Verdict InputCheck::End(Verdict verdict, std::string diagnosis) {
    verdict_ = verdict;
    diagnosis_ = std::move(diagnosis);
    // tripped_ is cleared before the call, so the release goes out once per trip, and a step that
    // ended before any trip sends none.
    if (tripped_ && trip_) {
        tripped_ = false;
        trip_(false);
    }
    return verdict_;
}

}  // namespace pavo
