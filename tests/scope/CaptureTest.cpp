// Sampling, capture and measurement of moves of the simulated modules.
#include <cmath>

#include "ScopeFixture.h"
#include "core/ErrorText.h"
#include "scope/ContourError.h"
#include "scope/MoveMeasurements.h"
#include "scope/XyPath.h"
#include "support/FaultyDriver.h"

namespace pavo {
namespace {

using CaptureSim = ScopeSimTest;

// Runs moves on the simulated modules and checks what is made of the samples taken meanwhile.
// Samples go into a ring buffer, a trigger watches the ring and marks the start, trigger, finish
// and end of a capture by sequence number, and those numbers then select the samples for the
// measurements, the XY path and the contour error. The simulator tests arm the trigger before they
// command the move it has to catch, and read the marks once it reports a capture. One test needs
// no simulator and hands the contour error paths built by hand.
TEST_F(CaptureSim, ATMoveIsCapturedAndMeasuredAsTheSimulatorRanIt) {
    const int32_t start = 5000, pulses = 100000;
    const uint32_t v = 50000;
    // A start other than zero separates distance from position: the final command must read 5000 +
    // 100000 = 105000, not 100000.
    ASSERT_EQ(0, sim.Driver().kv4mx_set_cmdcounter(kSlot, X, start));
    RunFor(300);
    // The lead and the tail are in microseconds, so 200000 and 100000 are the 200 ms and 100 ms
    // checked below.
    trigger.Arm(buffer, 200000, 100000);
    RunFor(500);
    EXPECT_EQ(trigger.GetState(), CaptureTrigger::State::Armed) << "nothing moved yet";
    ASSERT_EQ(0, sim.Driver().kv4mx_t_move(kSlot, X, 10000, v, 80000, 80000, pulses, 0));
    // EndSeq is one past the newest sample and so the number the next one will get. It has to be
    // read before RunUntilCaptured adds more samples.
    const uint64_t startedBefore = buffer.EndSeq();  // the next sample is the first after it
    int64_t simMs = 0;
    uint8_t done = 0;
    uint16_t status = 0;
    ASSERT_TRUE(RunUntilCaptured());

    // The trigger fires on the first sample after the start, which shows DRV.
    EXPECT_EQ(trigger.TriggerSeq(), startedBefore);
    EXPECT_TRUE(buffer.BySeq(trigger.TriggerSeq()).axes[0].Driving());
    EXPECT_FALSE(buffer.BySeq(trigger.TriggerSeq() - 1).axes[0].Driving());
    // 200 ms before it, then the tail of 100 ms after the move.
    const int64_t triggerUs = buffer.BySeq(trigger.TriggerSeq()).timeUs;
    // StartSeq is itself part of the capture while EndSeq is one past it, hence the - 1 in the
    // check of the tail.
    EXPECT_EQ(triggerUs - buffer.BySeq(trigger.StartSeq()).timeUs, 200000);
    EXPECT_EQ(buffer.BySeq(trigger.EndSeq() - 1).timeUs - buffer.BySeq(trigger.FinishSeq()).timeUs,
              100000);

    // What the simulator says of the same move, measured by itself, 1 ms at a time.
    SimHarness again;
    int16_t count = 0;
    again.Driver().kv4mx_scan(&count, 0);
    again.Driver().kv4mx_open_all();
    // This run leaves the counter unset, since just the duration and the finish status are taken
    // from it and neither is compared with a position.
    again.Driver().kv4mx_t_move(kSlot, X, 10000, v, 80000, 80000, pulses, 0);
    // Each poll overwrites done and status, so after the loop status belongs to the poll that
    // reported done. The limit of 60000 steps ends the loop if the move does not.
    while (again.Driver().kv4mx_motion_done(kSlot, X, &done, &status) == 0 && done != 1 &&
           simMs < 60000) {
        again.AdvanceMs(1);
        ++simMs;
    }

    const auto m = MoveMeasurements::Measure(buffer, 0, trigger.StartSeq(), trigger.TriggerSeq(),
                                             trigger.FinishSeq(), trigger.EndSeq());
    ASSERT_TRUE(m.valid);
    // The capture sees the start and the finish at sample times, while the simulator was polled
    // each millisecond, so the two may differ by up to one sample period.
    EXPECT_NEAR(m.durationS, simMs / 1000.0, periodMs / 1000.0);
    // The move is long enough to reach v: even from rest the two ramps take 50000^2 / 80000 =
    // 31250 of the 100000 pulses.
    EXPECT_EQ(m.peakSpeed, static_cast<int32_t>(v));
    EXPECT_EQ(m.peakAcceleration, 80000);
    EXPECT_EQ(m.peakDeceleration, 80000);
    ASSERT_TRUE(m.hasFinal);
    EXPECT_EQ(m.finalCommand, start + pulses);
    EXPECT_EQ(m.finishStatus, status);
    EXPECT_EQ(m.finishReason, ErrorText::DriveFinishText(status));
    // The comparison above would also hold for two empty texts, so the reason is checked to say
    // something.
    EXPECT_FALSE(m.finishReason.empty());
}

// Y starts alone and has to trigger the capture from the second column. X joins 100 ms later with
// twice the pulses at the same top speed, so it is still moving when Y stops, and the capture must
// wait for it.
TEST_F(CaptureSim, AnSMoveOnTheSecondAxisTriggersAndTheCaptureEndsWhenEveryDrivenAxisIsDone) {
    Follow({X, Y, 0});
    RunFor(50);
    trigger.Arm(buffer, 100000, 50000);
    ASSERT_EQ(0, sim.Driver().kv4mx_s_move(kSlot, Y, 1000, 20000, 400000, 400000, -30000, 0));
    RunFor(100);
    ASSERT_EQ(0, sim.Driver().kv4mx_t_move(kSlot, X, 1000, 20000, 100000, 100000, 60000, 0));
    ASSERT_TRUE(RunUntilCaptured());
    // Bit i is set once column i was seen driving: X gives 1, Y gives 2, together 0b011. The loop
    // stops short of the finish sample, in which no axis drives any more.
    uint8_t drove = 0;
    for (uint64_t seq = trigger.TriggerSeq(); seq < trigger.FinishSeq(); ++seq) {
        for (int i = 0; i < 3; ++i) {
            drove |= buffer.BySeq(seq).axes[i].Driving() ? 1 << i : 0;
        }
    }
    EXPECT_EQ(drove, 0b011) << "both moves inside the capture, the unused third axis not";
    const ScopeSample& finish = buffer.BySeq(trigger.FinishSeq());
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(finish.axes[i].Driving());
        EXPECT_EQ(finish.axes[i].done, 1);
    }
    // X needs at least 60000 / 20000 = 3 s and Y about half of that, so the sample before the
    // finish must still show X driving.
    EXPECT_TRUE(buffer.BySeq(trigger.FinishSeq() - 1).axes[0].Driving())
        << "the later axis ends the move";
    const auto y = MoveMeasurements::Measure(buffer, 1, trigger.StartSeq(), trigger.TriggerSeq(),
                                             trigger.FinishSeq(), trigger.EndSeq());
    EXPECT_EQ(y.finalCommand, -30000);
    EXPECT_EQ(std::abs(y.peakSpeed), 20000);
}

TEST_F(CaptureSim, AFailedReadLeavesAGapNotAZeroAndIsCounted) {
    // The sampler reads through a wrapper around the fixture's driver, so failures can be switched
    // on for a single sample while the simulator itself keeps working.
    FaultyDriver faulty(sim.Driver());
    ScopeSampler flaky(faulty);
    ScopeTargets t;
    t.slot = kSlot;
    t.axes = {X, 0, 0};
    flaky.SetTargets(t);
    ASSERT_EQ(0, sim.Driver().kv4mx_set_cmdcounter(kSlot, X, 777));
    const ScopeSample good = flaky.Read(0);
    faulty.FailAll(-1);
    const ScopeSample bad = flaky.Read(10000);
    faulty.Heal();
    EXPECT_EQ(ChannelValue(good.axes[0], ScopeChannel::Command), 777.0);
    // The following error is covered too: it is worked out from the command and the encoder, and
    // must be missing when they are, not come out as 0 - 0.
    for (int c = 0; c < kScopeChannels; ++c) {
        SCOPED_TRACE(ChannelInfo(static_cast<ScopeChannel>(c)).name);
        EXPECT_FALSE(ChannelValue(bad.axes[0], static_cast<ScopeChannel>(c)).has_value());
    }
    // Failures are counted per driver call, not per sample, so one bad sample of one axis adds
    // seven.
    EXPECT_EQ(flaky.FailedReads(), 7u) << "each of the seven reads of the axis";
    EXPECT_EQ(flaky.LastFailure(), -1);
    // A good sample reads the command twice (around the encoder); a failed one cannot compare.
    EXPECT_EQ(faulty.CallCount(), 8u + 7u) << "reads only, and nothing else";
    EXPECT_EQ(ChannelValue(flaky.Read(20000).axes[0], ScopeChannel::Command), 777.0)
        << "the next sample reads again";
}

TEST_F(CaptureSim, FollowingErrorExistsOnlyWhileTheServoIsOn) {
    ASSERT_EQ(0, sim.Driver().kv4mx_servo_on(kSlot, X, 0, 1));
    Tick();
    EXPECT_FALSE(ChannelValue(buffer.Newest().axes[0], ScopeChannel::FollowingError));
    ASSERT_EQ(0, sim.Driver().kv4mx_servo_on(kSlot, X, 1, 1));
    // The counters are set 20 pulses apart, but the check uses the counters of the reading itself,
    // because the simulated encoder may have followed the command by the time of the sample.
    ASSERT_EQ(0, sim.Driver().kv4mx_set_cmdcounter(kSlot, X, 120));
    ASSERT_EQ(0, sim.Driver().kv4mx_set_enccounter(kSlot, X, 100));
    Tick();
    const AxisReading& r = buffer.Newest().axes[0];
    EXPECT_EQ(ChannelValue(r, ScopeChannel::FollowingError), double(r.command - r.encoder));
}

// The arc is given relative to its start at (1000, -2000): the centre lies 35000 further on both
// axes, at (36000, 33000), and the finish 70000 further, at (71000, 68000).
TEST_F(CaptureSim, TheXyPathOfAHalfCircleStaysWithinAPulseOfItsRadiusAndFindsItsCentre) {
    Follow({Y, Z, 0});
    ASSERT_EQ(0, sim.Driver().kv4mx_set_cmdcounter(kSlot, Y, 1000));
    ASSERT_EQ(0, sim.Driver().kv4mx_set_cmdcounter(kSlot, Z, -2000));
    // Takes a sample at the counters just set, before the move begins.
    Tick();
    trigger.Arm(buffer, 50000, 50000);
    ASSERT_EQ(0, sim.Driver().kv4mx_t_arc2_move(kSlot, Y, Z, 5000, 50000, 80000, 50, 35000, 35000,
                                                70000, 70000, 0, 0));
    ASSERT_TRUE(RunUntilCaptured());
    // The last two arguments are columns of the sample, not axis numbers: column 0 is Y and
    // becomes x, column 1 is Z and becomes y.
    const XyPath path = XyPath::Build(buffer, trigger.StartSeq(), trigger.EndSeq(), 0, 1);
    // Without enough points the loop over the radius below could pass having checked next to
    // nothing.
    ASSERT_GT(path.command.size(), 50u);
    ASSERT_TRUE(path.centre.has_value());
    EXPECT_NEAR(path.centre->x, 1000 + 35000, 1.0);
    EXPECT_NEAR(path.centre->y, -2000 + 35000, 1.0);
    const double radius = std::hypot(35000.0, 35000.0);
    for (const auto& p : path.command) {
        // Distances are taken from the commanded centre, not from the one the path found, so an
        // error in the found centre cannot hide here.
        ASSERT_NEAR(std::hypot(p.x - 36000, p.y - 33000), radius, 1.0);
    }
    EXPECT_NEAR(path.start->x, 1000, 0.5);
    EXPECT_NEAR(path.finish->x, 71000, 0.5);
    EXPECT_NEAR(path.finish->y, 68000, 0.5);

    // A straight line has no centre.
    trigger.Arm(buffer, 50000, 50000);
    // The same trigger is armed again, so the marks read below are those of the second capture.
    ASSERT_EQ(0, sim.Driver().kv4mx_t_line2_move(kSlot, Y, Z, 5000, 50000, 80000, 80000, 30000,
                                                 10000, 0, 0));
    ASSERT_TRUE(RunUntilCaptured());
    const XyPath line = XyPath::Build(buffer, trigger.StartSeq(), trigger.EndSeq(), 0, 1);
    EXPECT_FALSE(line.centre.has_value());
}

// The trigger has to gather its measurements in Observe as the samples come in, because by the end
// of the move the small ring has overwritten the rise. Measured must therefore agree with a
// measurement made afterwards from the ring that kept everything.
TEST_F(CaptureSim, ACaptureLongerThanTheRingKeepsEveryMeasurementOfTheMove) {
    // The same samples into a ring of 5 s and one that holds the whole 20 s move.
    ScopeBuffer small(500), whole(5000);
    CaptureTrigger smallTrigger, wholeTrigger;
    smallTrigger.Arm(small, 200000, 200000);
    wholeTrigger.Arm(whole, 200000, 200000);
    ASSERT_EQ(0, sim.Driver().kv4mx_t_move(kSlot, X, 1000, 20000, 100000, 100000, 400000, 0));
    for (int ms = 0; ms < 60000 && !smallTrigger.Captured(); ms += 10) {
        sim.AdvanceMs(10);
        // One sample goes into both rings, so a difference in the results can come from their size
        // alone. Each trigger observes after the push, when the new sample is in its ring.
        const ScopeSample s = sampler.Read(int64_t{ms} * 1000);
        small.Push(s);
        whole.Push(s);
        smallTrigger.Observe(small);
        wholeTrigger.Observe(whole);
    }
    ASSERT_TRUE(smallTrigger.Captured());
    ASSERT_TRUE(wholeTrigger.Captured());
    EXPECT_TRUE(smallTrigger.StartLost(small));
    EXPECT_FALSE(wholeTrigger.StartLost(whole));

    const MoveMeasurements truth =
        MoveMeasurements::Measure(whole, 0, wholeTrigger.StartSeq(), wholeTrigger.TriggerSeq(),
                                  wholeTrigger.FinishSeq(), wholeTrigger.EndSeq());
    // 400000 pulses at 20000 PPS take 20 s at full speed, and the ramps add to that.
    ASSERT_GT(truth.durationS, 20.0);
    EXPECT_EQ(truth.peakSpeed, 20000);
    for (const MoveMeasurements* m : {&smallTrigger.Measured(0), &wholeTrigger.Measured(0)}) {
        EXPECT_TRUE(m->valid);
        EXPECT_DOUBLE_EQ(m->durationS, truth.durationS);
        EXPECT_EQ(m->peakSpeed, truth.peakSpeed);
        EXPECT_EQ(m->peakAcceleration, truth.peakAcceleration);
        EXPECT_EQ(m->peakDeceleration, truth.peakDeceleration);
        EXPECT_EQ(m->finalCommand, 400000);
        EXPECT_EQ(m->finishReason, truth.finishReason);
        EXPECT_FALSE(m->finishReason.empty());
    }
    // Measuring what the small ring still holds has lost the rise, and the acceleration with it.
    const MoveMeasurements left =
        MoveMeasurements::Measure(small, 0, smallTrigger.StartSeq(), smallTrigger.TriggerSeq(),
                                  smallTrigger.FinishSeq(), smallTrigger.EndSeq());
    // The last 500 samples hold the tail, the slowing down and part of the cruise. With the
    // trigger sample gone no duration can be given, and no sample with a positive acceleration
    // remains. The deceleration is still in the ring and is not checked.
    EXPECT_EQ(left.durationS, 0.0);
    EXPECT_EQ(left.peakAcceleration, 0);
}

// The encoders trail by 50000 PPS x 2 ms = 100 pulses along the path, but the contour error counts
// just the distance across it. On the arc that lag leaves 100^2 / (2 x 49497), about 0.1 pulse.
TEST_F(CaptureSim, TheContourErrorOfAnArcAndALineIsTheirLagSeenAcrossThePath) {
    // A half circle of radius 49 497 at 50 000 PPS behind the 2 ms servos: the encoders cut the
    // corner inwards by about v^2 tau^2 / (2 r), under a pulse; the command path's own error is
    // its quantisation, under two.
    Follow({Y, Z, 0});
    for (uint16_t axis : {Y, Z}) {
        ASSERT_EQ(0, sim.Driver().kv4mx_servo_on(kSlot, axis, 1, 0));
    }
    Tick();
    trigger.Arm(buffer, 50000, 50000);
    ASSERT_EQ(0, sim.Driver().kv4mx_t_arc2_move(kSlot, Y, Z, 5000, 50000, 80000, 50, 35000, 35000,
                                                70000, 70000, 0, 0));
    ASSERT_TRUE(RunUntilCaptured());
    const XyPath arc = XyPath::Build(buffer, trigger.StartSeq(), trigger.EndSeq(), 0, 1);
    ASSERT_TRUE(arc.centre);
    const ContourError around = ContourError::Of(arc);
    ASSERT_TRUE(around.valid);
    EXPECT_TRUE(around.arc);
    EXPECT_TRUE(around.ofEncoders);
    // The bound of 3 adds up the two effects named above: under one pulse from the lag and under
    // two from the quantisation.
    EXPECT_LT(around.peak, 3.0);
    EXPECT_LE(around.rms, around.peak);
    EXPECT_NEAR(around.profile.back().along, 180, 1) << "half a turn";

    trigger.Arm(buffer, 50000, 50000);
    ASSERT_EQ(0, sim.Driver().kv4mx_t_line2_move(kSlot, Y, Z, 5000, 50000, 80000, 80000, 30000,
                                                 10000, 0, 0));
    ASSERT_TRUE(RunUntilCaptured());
    const ContourError line =
        ContourError::Of(XyPath::Build(buffer, trigger.StartSeq(), trigger.EndSeq(), 0, 1));
    ASSERT_TRUE(line.valid);
    EXPECT_FALSE(line.arc);
    EXPECT_LT(line.peak, 2.0) << "both axes lag alike: the path stays on the line";
    // Along is in degrees on an arc but in pulses on a line, here hypot(30000, 10000) = 31623.
    EXPECT_NEAR(line.profile.back().along, std::hypot(30000.0, 10000.0), 2);
}

// The arc has encoder points and no command, the line a command and no encoder points, so both
// sources of the error are covered. Setting centre is what makes the first path an arc.
TEST(ContourError, AnOffsetPathReadsAsItsOffsetAlongAnArcAndALine) {
    XyPath arc;
    arc.centre = XyPath::Point{0, 0};
    arc.radius = 1000;
    arc.start = XyPath::Point{1000, 0};
    arc.finish = XyPath::Point{-1000, 0};
    for (int deg = 0; deg <= 180; deg += 10) {
        const double r = 1000 + (deg == 90 ? 25 : 5);  // 25 pulses wide at the top
        arc.encoder.push_back({r * std::cos(deg * M_PI / 180), r * std::sin(deg * M_PI / 180)});
    }
    const ContourError a = ContourError::Of(arc);
    ASSERT_TRUE(a.valid);
    EXPECT_NEAR(a.peak, 25, 1e-6);
    // The points are 10 degrees apart from 0, so index 9 is the one at 90 degrees, 25 pulses
    // outside the circle and read as +25.
    EXPECT_NEAR(a.profile[9].along, 90, 1e-6);
    EXPECT_NEAR(a.profile[9].error, 25, 1e-6);

    XyPath line;
    line.start = XyPath::Point{0, 0};
    line.finish = XyPath::Point{1000, 0};
    line.command = {{0, 0}, {500, 3}, {1000, -4}};
    const ContourError l = ContourError::Of(line);
    ASSERT_TRUE(l.valid);
    EXPECT_FALSE(l.ofEncoders);
    EXPECT_EQ(l.profile[1].error, 3) << "left of the direction of travel: positive";
    EXPECT_EQ(l.profile[2].error, -4);
    // The peak is a magnitude: the largest deviation is -4 and reads as 4.
    EXPECT_EQ(l.peak, 4);
    // The root of the mean square over all three points, the zero included: sqrt((0 + 9 + 16) / 3)
    // = 5 / sqrt(3), about 2.89.
    EXPECT_NEAR(l.rms, 5.0 / std::sqrt(3.0), 1e-9);
}

TEST_F(CaptureSim, EveryProjectionOfAThreeAxisLineIsALineWithNoCentre) {
    Follow({X, Y, Z});
    // The distances are far apart on purpose: an axis that moves 7 pulses while another moves
    // 50000 goes in whole-pulse steps, and its projection must not be taken for a curve.
    const std::array<int32_t, 3> finishes[] = {
        {30000, 10000, 7}, {123457, -98765, 3333}, {1000000, 999, -77777},
        {7, 50000, 49999}, {-400001, 400000, 1},
    };
    for (const auto& f : finishes) {
        trigger.Arm(buffer, 50000, 50000);
        ASSERT_EQ(0, sim.Driver().kv4mx_t_line3_move(kSlot, X, Y, Z, 5000, 200000, 800000, 800000,
                                                     f[0], f[1], f[2], 0, 0));
        ASSERT_TRUE(RunUntilCaptured());
        // Pairs of columns, giving the XY, XZ and YZ projections of the same capture.
        for (const auto& [ax, ay] : {std::pair{0, 1}, std::pair{0, 2}, std::pair{1, 2}}) {
            const XyPath p = XyPath::Build(buffer, trigger.StartSeq(), trigger.EndSeq(), ax, ay);
            EXPECT_GT(p.command.size(), 8u);
            EXPECT_FALSE(p.centre.has_value())
                << f[0] << " " << f[1] << " " << f[2] << " axes " << ax << "," << ay << ": centre "
                << (p.centre ? p.centre->x : 0) << " r " << p.radius;
        }
    }
}

}  // namespace
}  // namespace pavo
