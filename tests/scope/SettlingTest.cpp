// How an axis came to rest after its command ended.
#include "scope/Settling.h"

#include <gtest/gtest.h>

#include <vector>

#include "ScopeFixture.h"

namespace pavo {
namespace {

struct Step {
    int32_t command, encoder, speed;
    bool inp = false;
};

// Samples 10 ms apart on scope axis 0, the servo on unless told.
ScopeBuffer Samples(const std::vector<Step>& steps, bool servo = true) {
    ScopeBuffer buffer(64);
    int64_t t = 0;
    for (const Step& st : steps) {
        ScopeSample s;
        s.timeUs = t;
        t += 10000;
        AxisReading& r = s.axes[0];
        r.valid = 0x7F;
        r.command = st.command;
        r.encoder = st.encoder;
        r.speed = st.speed;
        r.servoOn = servo ? 1 : 0;
        r.inputs = st.inp ? KV4MX_DI_INP : 0;
        buffer.Push(s);
    }
    return buffer;
}

TEST(Settling, MeasuresFromTheCommandsEndToInpTheBandAndTheOvershoot) {
    // Forward to 1000: a cruise at 100 pulses a sample with 40 of error, then the motor passes
    // the command by 15, comes back within 10 pulses at 50 ms and INP reads active at 40 ms.
    const ScopeBuffer forward = Samples({
        {0, 0, 0},
        {100, 60, 10000},
        {200, 160, 10000},
        {300, 260, 10000},
        {400, 360, 10000},
        {500, 462, 10000},
        {1000, 980, 0},
        {1000, 1010, 0},
        {1000, 1015, 0},
        {1000, 1012, 0},
        {1000, 1009, 0, true},
        {1000, 1004, 0, true},
        {1000, 1001, 0, true},
        {1000, 1000, 0, true},
    });
    const Settling s = Settling::Measure(forward, 0, forward.FirstSeq(), forward.EndSeq());
    ASSERT_TRUE(s.valid);
    EXPECT_EQ(s.commandEndUs, 60000);
    EXPECT_EQ(s.inpS, 0.04);
    EXPECT_EQ(s.bandS, 0.04) << "from 1009 on, within ±10";
    EXPECT_EQ(s.overshoot, 15);
    EXPECT_EQ(s.cruisePeakError, 40);
    EXPECT_EQ(s.cruiseSamples, 5);
    ASSERT_TRUE(s.cruiseRmsError);
    EXPECT_NEAR(*s.cruiseRmsError, 39.6, 0.1);

    // The same band of ±2 settles only at 1001; backwards, lagging and never past: no overshoot.
    EXPECT_EQ(Settling::Measure(forward, 0, forward.FirstSeq(), forward.EndSeq(), 2).bandS, 0.06);
    const ScopeBuffer back = Samples({
        {0, 0, 0},
        {-100, -60, -10000},
        {-200, -160, -10000},
        {-300, -290, 0},
        {-300, -298, 0},
        {-300, -300, 0},
    });
    const Settling b = Settling::Measure(back, 0, back.FirstSeq(), back.EndSeq());
    ASSERT_TRUE(b.valid);
    EXPECT_EQ(b.overshoot, 0);
    EXPECT_EQ(b.bandS, 0.0);
    EXPECT_FALSE(b.inpS) << "INP never came";
}

TEST(Settling, NothingToSayWithoutAnEndOrWithoutTheServo) {
    const ScopeBuffer stillMoving = Samples({{0, 0, 0}, {100, 60, 10000}, {200, 160, 10000}});
    EXPECT_FALSE(Settling::Measure(stillMoving, 0, 0, 3).valid);
    const ScopeBuffer standing = Samples({{5, 5, 0}, {5, 5, 0}, {5, 5, 0}});
    EXPECT_FALSE(Settling::Measure(standing, 0, 0, 3).valid);
    const ScopeBuffer servoOff =
        Samples({{0, 0, 0}, {100, 0, 10000}, {200, 0, 0}, {200, 0, 0}}, false);
    const Settling s = Settling::Measure(servoOff, 0, 0, 4);
    EXPECT_TRUE(s.valid);
    EXPECT_FALSE(s.bandS);
    EXPECT_FALSE(s.overshoot);
}

// The simulated servo's first-order lag: a cruise trails by V x lag, and it never overshoots.
TEST_F(ScopeSimTest, TheSimulatedServoTrailsByItsLagAndSettlesWithoutOvershoot) {
    ASSERT_EQ(0, sim.Driver().kv4mx_servo_on(kSlot, X, 1, 0));
    periodMs = 1;
    RunFor(20);
    const uint64_t first = buffer.EndSeq();
    ASSERT_EQ(0, sim.Driver().kv4mx_t_move(kSlot, X, 1000, 20000, 200000, 200000, 30000, 0));
    RunFor(1800);
    const Settling s = Settling::Measure(buffer, 0, first, buffer.EndSeq());
    ASSERT_TRUE(s.valid);
    ASSERT_TRUE(s.cruisePeakError);
    EXPECT_NEAR(*s.cruisePeakError, 40, 1) << "20 000 PPS behind a 2 ms lag";
    EXPECT_NEAR(*s.cruiseRmsError, 40, 1);
    EXPECT_GT(s.cruiseSamples, 1000);
    EXPECT_EQ(s.overshoot, 0);
    ASSERT_TRUE(s.bandS);
    ASSERT_TRUE(s.inpS);
    EXPECT_LE(*s.bandS, 0.01);
    EXPECT_LE(*s.inpS, 0.01);
}

}  // namespace
}  // namespace pavo
