// The trigger on any channel: conditions, AND/OR, the trigger's place in the window, modes.
#include "scope/ScopeTrigger.h"

#include <gtest/gtest.h>

#include <functional>

namespace pavo {
namespace {

using When = ScopeTrigger::Condition::When;

// Pushes a sample every 10 ms for `ms`, axis readings made by `make(t_ms, reading)`, and shows
// each to the trigger; the times (in ms) at which captures completed.
std::vector<int64_t> Feed(ScopeBuffer& buffer, ScopeTrigger& trigger, int64_t fromMs, int64_t ms,
                          const std::function<void(int64_t, AxisReading&)>& make) {
    std::vector<int64_t> completed;
    for (int64_t t = fromMs; t < fromMs + ms; t += 10) {
        ScopeSample s;
        s.timeUs = t * 1000;
        for (AxisReading& r : s.axes) {
            r.valid = 0x7F;
            r.servoOn = 1;
        }
        make(t, s.axes[1]);
        buffer.Push(s);
        if (trigger.Observe(buffer)) {
            completed.push_back(t);
        }
    }
    return completed;
}

ScopeTrigger::Condition On(uint16_t input, When when) {
    ScopeTrigger::Condition c;
    c.axis = 1;
    c.input = input;
    c.when = when;
    return c;
}

ScopeTrigger::Condition Level(ScopeChannel channel, When when, double level) {
    ScopeTrigger::Condition c;
    c.axis = 1;
    c.channel = channel;
    c.when = when;
    c.level = level;
    return c;
}

// Axis 1 over 3 s: DRV from 500 to 1500 ms, speed ramping 0..20 000 from 500 ms, ALM pulses at
// 1200 ms (error 80 then) and 2200 ms (error 10), LMT- at 2600 ms, EMG released at 2800 ms.
void Machine(int64_t t, AxisReading& r) {
    r.inputs = 0;
    if (t >= 500 && t < 1500)
        r.inputs |= KV4MX_DI_DRIVE;
    if ((t >= 1200 && t < 1230) || (t >= 2200 && t < 2230))
        r.inputs |= KV4MX_DI_ALARM;
    if (t >= 2600)
        r.inputs |= KV4MX_DI_LIMIT_MINUS;
    if (t < 2800)
        r.inputs |= KV4MX_DI_EMERGENCY;
    r.speed = t < 500 ? 0 : static_cast<int32_t>(std::min<int64_t>(20000, (t - 500) * 40));
    r.command = 1000;
    r.encoder = t < 2000 ? 920 : 990;
}

TEST(ScopeTrigger, EachKindOfConditionMeetsItsSampleAndNoOther) {
    struct Case {
        const char* what;
        std::vector<ScopeTrigger::Condition> conditions;
        bool all;
        int64_t triggerMs;  // -1: never
    };
    const Case cases[] = {
        {"DRV rises", {On(KV4MX_DI_DRIVE, When::Rises)}, false, 500},
        {"DRV falls", {On(KV4MX_DI_DRIVE, When::Falls)}, false, 1500},
        {"EMG released", {On(KV4MX_DI_EMERGENCY, When::Falls)}, false, 2800},
        {"speed crosses 5000 upwards", {Level(ScopeChannel::Speed, When::Rises, 5000)}, false, 630},
        {"ALM while the error is above 50",
         {On(KV4MX_DI_ALARM, When::Rises), Level(ScopeChannel::FollowingError, When::Above, 50)},
         true,
         1200},
        {"ALM while the error is below 50",
         {On(KV4MX_DI_ALARM, When::Rises), Level(ScopeChannel::FollowingError, When::Below, 50)},
         true,
         2200},
        {"LMT+ or LMT-",
         {On(KV4MX_DI_LIMIT_PLUS, When::Rises), On(KV4MX_DI_LIMIT_MINUS, When::Rises)},
         false,
         2600},
        {"INP never comes", {On(KV4MX_DI_INP, When::Changes)}, false, -1},
        {"no condition", {}, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopeBuffer buffer(1000);
        ScopeTrigger trigger;
        ScopeTrigger::Settings settings;
        settings.conditions = c.conditions;
        settings.all = c.all;
        settings.windowS = 0.2;
        settings.prePercent = 50;
        trigger.Arm(buffer, settings);
        Feed(buffer, trigger, 0, 3500, Machine);
        if (c.triggerMs < 0) {
            EXPECT_TRUE(trigger.Captures().empty());
            continue;
        }
        ASSERT_EQ(trigger.Captures().size(), 1u) << "Single mode: one, then it stops";
        const ScopeTrigger::Capture& capture = trigger.Captures().front();
        EXPECT_EQ(capture.triggerUs, c.triggerMs * 1000);
        EXPECT_FALSE(capture.forced);
        // Half the window before the trigger, half after.
        EXPECT_EQ(capture.samples.front().timeUs, (c.triggerMs - 100) * 1000);
        EXPECT_EQ(capture.samples.back().timeUs, (c.triggerMs + 100) * 1000);
    }
}

TEST(ScopeTrigger, ThePreTriggerShareAndAStateMetWhenArmedWaitForTheNextChange) {
    ScopeBuffer buffer(1000);
    ScopeTrigger before;
    Feed(buffer, before, 0, 700, Machine);  // DRV already up
    ScopeTrigger trigger;
    ScopeTrigger::Settings settings;
    settings.conditions = {On(KV4MX_DI_DRIVE, When::Changes)};
    settings.windowS = 1.0;
    settings.prePercent = 25;
    trigger.Arm(buffer, settings);
    Feed(buffer, trigger, 700, 2800, Machine);
    ASSERT_EQ(trigger.Captures().size(), 1u);
    const auto& samples = trigger.Captures().front().samples;
    EXPECT_EQ(trigger.Captures().front().triggerUs, 1500000) << "the fall, not the rise before";
    EXPECT_EQ(samples.front().timeUs, 1250000);
    EXPECT_EQ(samples.back().timeUs, 2250000);
}

// Following other axes, the first sample of the new ones is not compared with the last of the
// old: a level that differs between two axes is no edge, and a capture under way is dropped.
TEST(ScopeTrigger, OtherAxesAreNoEdgeAndACaptureUnderWayIsDropped) {
    const auto axis = [](bool alarm) {
        return [alarm](int64_t, AxisReading& r) { r.inputs = alarm ? KV4MX_DI_ALARM : 0; };
    };
    ScopeTrigger::Settings settings;
    settings.mode = ScopeTrigger::Mode::Normal;
    settings.conditions = {On(KV4MX_DI_ALARM, When::Rises)};
    settings.windowS = 0.2;
    for (const bool followed : {false, true}) {
        SCOPED_TRACE(followed ? "told of the new axes" : "not told");
        ScopeBuffer buffer(1000);
        ScopeTrigger trigger;
        trigger.Arm(buffer, settings);
        Feed(buffer, trigger, 0, 100, axis(false));  // the old axis: no alarm
        if (followed)
            trigger.AxesChanged(buffer);
        buffer.Clear();
        Feed(buffer, trigger, 100, 500, axis(true));  // the new one alarms throughout
        EXPECT_EQ(trigger.Captures().size(), followed ? 0u : 1u);
    }
    // A capture half recorded when the axes change is not kept, and the trigger waits again.
    ScopeBuffer buffer(1000);
    ScopeTrigger trigger;
    trigger.Arm(buffer, settings);
    Feed(buffer, trigger, 0, 100, axis(false));
    Feed(buffer, trigger, 100, 50, axis(true));  // rises at 100 ms: recording
    ASSERT_TRUE(trigger.Recording());
    trigger.AxesChanged(buffer);
    EXPECT_FALSE(trigger.Recording());
    EXPECT_TRUE(trigger.Armed());
    Feed(buffer, trigger, 150, 500, axis(true));
    EXPECT_TRUE(trigger.Captures().empty());
    Feed(buffer, trigger, 650, 100, axis(false));
    Feed(buffer, trigger, 750, 300, axis(true));  // a real rise
    EXPECT_EQ(trigger.Captures().size(), 1u);
}

TEST(ScopeTrigger, NormalKeepsTheLastCapturesAutoAndForceCaptureWithoutACondition) {
    // An alarm every 100 ms, for 2 s: 20 captures, the last ten kept.
    const auto flicker = [](int64_t t, AxisReading& r) {
        r.inputs = t % 100 < 30 && t >= 100 ? KV4MX_DI_ALARM : 0;
    };
    ScopeBuffer buffer(500);
    ScopeTrigger normal;
    ScopeTrigger::Settings settings;
    settings.conditions = {On(KV4MX_DI_ALARM, When::Rises)};
    settings.windowS = 0.05;
    settings.prePercent = 0;
    settings.mode = ScopeTrigger::Mode::Normal;
    normal.Arm(buffer, settings);
    EXPECT_EQ(Feed(buffer, normal, 0, 2100, flicker).size(), 20u);
    ASSERT_EQ(normal.Captures().size(), ScopeTrigger::kKept);
    EXPECT_EQ(normal.Captures().front().triggerUs, 1100000);
    EXPECT_EQ(normal.Captures().back().triggerUs, 2000000);
    EXPECT_TRUE(normal.Armed());

    // Nothing triggers: Auto captures a window every window's length.
    ScopeTrigger automatic;
    settings.conditions = {On(KV4MX_DI_INP, When::Rises)};
    settings.windowS = 0.5;
    settings.mode = ScopeTrigger::Mode::Auto;
    automatic.Arm(buffer, settings);
    const auto times = Feed(buffer, automatic, 3000, 2000, flicker);
    ASSERT_GE(times.size(), 1u);
    EXPECT_TRUE(automatic.Captures().back().forced);

    ScopeTrigger forced;
    settings.mode = ScopeTrigger::Mode::Single;
    forced.Arm(buffer, settings);
    forced.Force();
    Feed(buffer, forced, 6000, 1000, flicker);
    ASSERT_EQ(forced.Captures().size(), 1u);
    EXPECT_EQ(forced.Captures().front().triggerUs, 6000000);
    EXPECT_TRUE(forced.Captures().front().forced);
    EXPECT_FALSE(forced.Armed());
}

}  // namespace
}  // namespace pavo
