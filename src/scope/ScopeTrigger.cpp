/*
 * Runs a trigger as a state machine over the samples of a buffer. Arm stores the settings and
 * marks the present end of the buffer; each Observe then walks the samples added since, comparing
 * each with the one before it through Met. When the conditions, a Force or the Auto timeout fire,
 * Begin fixes the window around that sample, and the first sample at or past the window's end
 * completes a capture. The state then returns to Armed, or to Idle in Single mode. All timing
 * comes from the samples' own timestamps, not from a clock.
 */
#include "scope/ScopeTrigger.h"

#include <algorithm>
#include <cstdio>

namespace pavo {

namespace {

using When = ScopeTrigger::Condition::When;

// The watched value of one sample: an input as 0 or 1, or the channel's value.
std::optional<double> Watched(const ScopeTrigger::Condition& c, const ScopeSample& s) {
    const AxisReading& r = s.axes[static_cast<size_t>(std::clamp(c.axis, 0, kScopeAxes - 1))];
    if (c.input != 0) {
        // A sample taken without its inputs has no value here, so it can neither meet a condition
        // nor serve as the earlier side of an edge.
        if (!r.Has(scope_read::Inputs)) {
            return std::nullopt;
        }
        return (r.inputs & c.input) != 0 ? 1.0 : 0.0;
    }
    return ChannelValue(r, c.channel);
}

bool MetBy(const ScopeTrigger::Condition& c, std::optional<double> before,
           std::optional<double> now) {
    // An input is a channel with its level between inactive (0) and active (1).
    const double level = c.input != 0 ? 0.5 : c.level;
    if (!now) {
        return false;
    }
    switch (c.when) {
        case When::Above:
            return *now > level;
        case When::Below:
            return *now < level;
        case When::Rises:
            // Strict before and inclusive now, so one crossing counts once. With level 100, the
            // step 90 to 100 rises, and 100 to 110 after it does not.
            return before && *before < level && *now >= level;
        case When::Falls:
            return before && *before > level && *now <= level;
        case When::Changes:
            return before &&
                   ((*before < level && *now >= level) || (*before > level && *now <= level));
    }
    return false;
}

std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

const char* InputName(uint16_t bit) {
    switch (bit) {
        case KV4MX_DI_DRIVE:
            return "DRV";
        case KV4MX_DI_LIMIT_PLUS:
            return "LMT+";
        case KV4MX_DI_LIMIT_MINUS:
            return "LMT-";
        case KV4MX_DI_EMERGENCY:
            return "EMG";
        case KV4MX_DI_ALARM:
            return "ALM";
        case KV4MX_DI_HOME:
            return "ORG";
        case KV4MX_DI_NEAR_HOME:
            return "NORG";
        case KV4MX_DI_INP:
            return "INP";
        default:
            return "input";
    }
}

const char* WhenName(When when, bool input) {
    switch (when) {
        case When::Rises:
            return input ? "rises" : "rises through";
        case When::Falls:
            return input ? "falls" : "falls through";
        case When::Changes:
            return input ? "changes" : "crosses";
        case When::Above:
            return input ? "is active" : "is above";
        case When::Below:
            return input ? "is inactive" : "is below";
    }
    return "";
}

const char* ModeName(ScopeTrigger::Mode mode) {
    switch (mode) {
        case ScopeTrigger::Mode::Single:
            return "Single";
        case ScopeTrigger::Mode::Normal:
            return "Normal";
        case ScopeTrigger::Mode::Auto:
            return "Auto";
    }
    return "";
}

}  // namespace

std::string ScopeTrigger::Describe(const Condition& c,
                                   const std::array<std::string, kScopeAxes>& letters) {
    // The axis is clamped only for the lookup, so an index out of range cannot read past the
    // array.
    const std::string& letter = letters[static_cast<size_t>(std::clamp(c.axis, 0, kScopeAxes - 1))];
    std::string text = letter.empty() ? "axis " + std::to_string(c.axis + 1) : letter;
    if (c.input != 0) {
        return text + " " + InputName(c.input) + " " + WhenName(c.when, true);
    }
    const ScopeChannelInfo& info = ChannelInfo(c.channel);
    text += " " + std::string(info.name) + " " + WhenName(c.when, false) + " " + Number(c.level);
    if (!info.unit.empty()) {
        text += " " + std::string(info.unit);
    }
    return text;
}

std::string ScopeTrigger::Describe(const Settings& s,
                                   const std::array<std::string, kScopeAxes>& letters) {
    std::string text;
    for (const Condition& c : s.conditions) {
        if (!text.empty()) {
            text += s.all ? " and " : " or ";
        }
        text += Describe(c, letters);
    }
    if (text.empty()) {
        text = "no condition";
    }
    return text + "; " + ModeName(s.mode) + ", window " + Number(s.windowS) + " s, " +
           Number(s.prePercent) + " % before the trigger";
}

void ScopeTrigger::Arm(const ScopeBuffer& buffer, const Settings& settings) {
    settings_ = settings;
    // A share outside 0..100 would put the trigger outside its own window.
    settings_.prePercent = std::clamp(settings_.prePercent, 0.0, 100.0);
    settings_.windowS = std::max(settings_.windowS, 0.0);
    state_ = State::Armed;
    // Samples already in the buffer are not tested, but the newest is kept as `previous_` so that
    // the first new one can complete an edge.
    seen_ = buffer.EndSeq();
    previous_.reset();
    if (!buffer.Empty()) {
        previous_ = buffer.Newest();
    }
    armedTimeKnown_ = false;
    forcePending_ = false;
    captures_.clear();
}

// Idle stays Idle, and captures already taken are kept. With `previous_` empty, the first sample
// of the new axes serves only as the earlier side for the next.
void ScopeTrigger::AxesChanged(const ScopeBuffer& buffer) {
    previous_.reset();
    seen_ = buffer.EndSeq();
    if (state_ == State::Recording) {
        state_ = State::Armed;
    }
    armedTimeKnown_ = false;
}

bool ScopeTrigger::Met(const ScopeSample& previous, const ScopeSample& now) const {
    // Without this, an empty list with `all` set would fall through the loop and count as met at
    // every sample.
    if (settings_.conditions.empty()) {
        return false;
    }
    for (const Condition& c : settings_.conditions) {
        const bool met = MetBy(c, Watched(c, previous), Watched(c, now));
        if (settings_.all && !met) {
            return false;
        }
        if (!settings_.all && met) {
            return true;
        }
    }
    return settings_.all;
}

// Sets the window in sample time. With a 1 s window, 20 % before and a trigger at 5.0 s, it runs
// from 4.8 s to 5.8 s.
void ScopeTrigger::Begin(const ScopeBuffer& buffer, uint64_t seq, bool forced) {
    const int64_t windowUs = static_cast<int64_t>(settings_.windowS * 1e6);
    const int64_t preUs = static_cast<int64_t>(windowUs * settings_.prePercent / 100);
    state_ = State::Recording;
    forced_ = forced;
    triggerUs_ = buffer.BySeq(seq).timeUs;
    endUs_ = triggerUs_ - preUs + windowUs;
    startSeq_ = seq;
    // Walks back to the first sample inside the window, or to the oldest one still held, so a
    // trigger soon after the buffer starts gives a shorter lead. The lead may include samples from
    // before Arm.
    while (startSeq_ > buffer.FirstSeq() &&
           buffer.BySeq(startSeq_ - 1).timeUs >= triggerUs_ - preUs) {
        --startSeq_;
    }
}

bool ScopeTrigger::Observe(const ScopeBuffer& buffer) {
    bool completed = false;
    // Samples overwritten before they were looked at are skipped, since BySeq can no longer give
    // them.
    for (uint64_t seq = std::max(seen_, buffer.FirstSeq()); seq < buffer.EndSeq(); ++seq) {
        const ScopeSample& s = buffer.BySeq(seq);
        seen_ = seq + 1;
        if (state_ == State::Armed) {
            // The Auto wait is measured from the first sample seen after arming or re-arming.
            if (!armedTimeKnown_) {
                armedUs_ = s.timeUs;
                armedTimeKnown_ = true;
            }
            const bool auto_ = settings_.mode == Mode::Auto &&
                               s.timeUs - armedUs_ >= static_cast<int64_t>(settings_.windowS * 1e6);
            // Force and the Auto timeout come before the conditions, so a sample that satisfies
            // both is marked as forced. A Force made while recording stays pending until the
            // trigger is armed again.
            if (forcePending_ || auto_) {
                forcePending_ = false;
                Begin(buffer, seq, true);
            } else if (previous_ && Met(*previous_, s)) {
                Begin(buffer, seq, false);
            }
        }
        // Not an else of the block above: with 100 % before the trigger the window ends at the
        // trigger sample itself, which must complete the capture in the same pass.
        if (state_ == State::Recording && s.timeUs >= endUs_) {
            Capture capture;
            capture.triggerUs = triggerUs_;
            capture.forced = forced_;
            // The ring may have overwritten the oldest samples of a long window meanwhile.
            for (uint64_t k = std::max(startSeq_, buffer.FirstSeq()); k <= seq; ++k) {
                capture.samples.push_back(buffer.BySeq(k));
            }
            captures_.push_back(std::move(capture));
            while (captures_.size() > kKept) {
                captures_.pop_front();
            }
            completed = true;
            if (settings_.mode == Mode::Single) {
                state_ = State::Idle;
            } else {
                // The sample that ended this capture is not tested as a new trigger, but it
                // becomes `previous_`, so an edge between it and the next is still caught.
                state_ = State::Armed;
                armedTimeKnown_ = false;
            }
        }
        previous_ = s;
    }
    return completed;
}

}  // namespace pavo
