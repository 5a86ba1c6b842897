#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "scope/ScopeBuffer.h"

namespace pavo {

// A trigger on any channel, as a realtime scope has one: conditions on the followed axes'
// inputs (any bit of kv4mx_get_di_status: DRV, LMT±, ORG, NORG, ALM, INP, EMG) or analogue
// channels (positions, following error, speed, acceleration), met all together (AND) or any
// (OR); a capture window of a set length with the trigger at a set share of it; and the modes
// engineers leave running to catch an intermittent fault. Looks only at the samples it is
// shown, in order; a capture's samples are copied out of the ring, so Normal mode keeps the
// last few however long the ring runs on.
class ScopeTrigger {
public:
    struct Condition {
        enum class When {
            Rises,    // an input turns active; a channel crosses `level` upwards
            Falls,    // an input turns inactive; a channel crosses `level` downwards
            Changes,  // either
            Above,    // an input is active; a channel is above `level` (a state, for AND)
            Below,    // an input is inactive; a channel is below `level`
        };
        int axis = 0;        // scope axis 0..2
        uint16_t input = 0;  // an input bit (KV4MX_DI_*), or 0 to watch `channel`
        ScopeChannel channel = ScopeChannel::Speed;
        When when = When::Rises;
        double level = 0;
    };

    enum class Mode {
        Single,  // one capture, then it stops
        Normal,  // a capture at every trigger, re-armed after each; the last kKept are kept
        Auto,    // as Normal, and a capture of whatever there is when nothing triggers in a window
    };

    struct Settings {
        std::vector<Condition> conditions;
        bool all = false;        // AND; else OR
        double windowS = 1.0;    // a capture's length
        double prePercent = 20;  // the trigger's place in it, 0..100
        Mode mode = Mode::Single;
    };

    struct Capture {
        std::vector<ScopeSample> samples;
        int64_t triggerUs = 0;  // when the trigger was met (or the window began, for Auto)
        bool forced = false;    // Force or Auto, not the conditions
    };

    static constexpr size_t kKept = 10;

    // "X ALM rises", "Y speed rises through 40000": `letters` name the scope's axes.
    static std::string Describe(const Condition& condition,
                                const std::array<std::string, kScopeAxes>& letters);
    // The conditions, how they combine, the mode and the window, on one line.
    static std::string Describe(const Settings& settings,
                                const std::array<std::string, kScopeAxes>& letters);

    // A condition is met only from a sample pushed after this call.
    void Arm(const ScopeBuffer& buffer, const Settings& settings);
    void Stop() { state_ = State::Idle; }
    // The samples from now on are of other axes: none is compared with one before it, and a
    // capture under way, half of the old axes, is dropped; the trigger waits again.
    void AxesChanged(const ScopeBuffer& buffer);
    // Triggers at the next sample whatever the conditions.
    void Force() { forcePending_ = true; }
    // After each push: looks at every sample not yet seen. True when a capture completed.
    bool Observe(const ScopeBuffer& buffer);

    bool Armed() const { return state_ == State::Armed || state_ == State::Recording; }
    // Between the trigger and the end of its window.
    bool Recording() const { return state_ == State::Recording; }
    const Settings& GetSettings() const { return settings_; }
    // The captures, oldest first (one in Single mode).
    const std::deque<Capture>& Captures() const { return captures_; }

private:
    enum class State { Idle, Armed, Recording };

    bool Met(const ScopeSample& previous, const ScopeSample& now) const;
    void Begin(const ScopeBuffer& buffer, uint64_t seq, bool forced);

    State state_ = State::Idle;
    Settings settings_;
    uint64_t seen_ = 0;
    std::optional<ScopeSample> previous_;
    bool forcePending_ = false;
    int64_t armedUs_ = 0;
    bool armedTimeKnown_ = false;
    uint64_t startSeq_ = 0;
    int64_t triggerUs_ = 0, endUs_ = 0;
    bool forced_ = false;
    std::deque<Capture> captures_;
};

}  // namespace pavo
