// The text beside the scope's plot, from hand-made states, measurements and samples.
#include "scope/ScopeReadout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace pavo {
namespace {

using State = CaptureTrigger::State;
// Indexed by axis from 0, so Z belongs to axis 2.
const ScopeReadout::Letters kLetters = {"X", "", "Z"};

TEST(ScopeReadout, TheModeLineSaysWhatTheScopeIsDoing) {
    // The first row sets Captured and a lost start yet expects the roll line: without capture,
    // neither counts. Idle in capture mode gives no text, and a lost start adds its sentence after
    // the captured line.
    const struct {
        bool capture;
        State state;
        bool startLost;
        std::string expected;
    } cases[] = {
        {false, State::Captured, true, "Roll: the last 15 s.\n"},
        {true, State::Idle, false, ""},
        {true, State::Armed, false, "Capture: armed, waiting for DRV to rise.\n"},
        {true, State::Recording, false, "Capture: recording the move...\n"},
        {true, State::Tail, false, "Capture: the move is done, recording its tail...\n"},
        {true, State::Captured, false, "Captured (Run waits for the next move).\n"},
        {true, State::Captured, true,
         "Captured (Run waits for the next move).\nThe move outlasted the sample ring: the "
         "traces show its last part, the measurements all of it.\n"},
    };
    for (const auto& c : cases) {
        // The 15 is the span in seconds, which appears in the roll line alone.
        EXPECT_EQ(ScopeReadout::Mode(c.capture, 15, c.state, c.startLost), c.expected)
            << int(c.state);
    }
}

TEST(ScopeReadout, EachMeasuredAxisHasAParagraphAndWhatWasNotMeasuredSaysSo) {
    // Value-initialised, so an axis counts as measured only once a test sets its flag.
    std::array<MoveMeasurements, kScopeAxes> m{};
    m[0].valid = true;
    // Shown to three decimals, so 1.23456 becomes 1.235.
    m[0].durationS = 1.23456;
    // Signs are kept in the text, for the speed as for the final positions and the following
    // error.
    m[0].peakSpeed = -40000;
    m[0].peakAcceleration = 400000;
    m[0].peakDeceleration = 390000;
    m[0].hasFinal = true;
    m[0].finalCommand = -10000;
    m[0].finalEncoder = -9998;
    m[0].hasFollowingError = true;
    m[0].largestFollowingError = -251;
    m[0].finishReason = "DRIVE_FINISH_WITH_LIMIT_NEGATIVE";
    m[1].peakSpeed = 5;  // not valid: no paragraph
    m[2].valid = true;   // no final sample, servo off, no finish listed
    // The whole text is compared, so order and spacing count. The three things Z lacks are handled
    // differently: the final lines are left out, the following error reads as servo off, and the
    // finish is a dash.
    EXPECT_EQ(ScopeReadout::Measurements(m, kLetters),
              "\nX\n"
              "  duration: 1.235 s\n"
              "  peak speed: -40000 PPS\n"
              "  peak acceleration: 400000 PPS/s\n"
              "  peak deceleration: 390000 PPS/s\n"
              "  final command: -10000\n"
              "  final encoder: -9998\n"
              "  largest following error: -251\n"
              "  finish: DRIVE_FINISH_WITH_LIMIT_NEGATIVE\n"
              "\nZ\n"
              "  duration: 0.000 s\n"
              "  peak speed: 0 PPS\n"
              "  peak acceleration: 0 PPS/s\n"
              "  peak deceleration: 0 PPS/s\n"
              "  largest following error: servo off\n"
              "  finish: -\n");
    // With no valid axis there is no text at all, not even a heading.
    EXPECT_EQ(ScopeReadout::Measurements({}, kLetters), "");
}

TEST(ScopeReadout, AnAxisWithAMachineUnitShowsItsValuesInItToAPulsesResolution) {
    std::array<MoveMeasurements, kScopeAxes> m{};
    // All three axes get the same pulses, so the differences in the text come from their units
    // alone.
    for (auto& axis : m) {
        axis.valid = axis.hasFinal = axis.hasFollowingError = true;
        axis.peakSpeed = 25000;
        axis.peakAcceleration = 500000;
        axis.finalCommand = -12345;
        axis.largestFollowingError = 7;
    }
    std::array<std::optional<Settling>, kScopeAxes> settled{};
    Settling& x = settled[0].emplace();
    x.valid = true;
    x.overshoot = 15;
    x.cruisePeakError = 42;
    x.cruiseRmsError = 40.25;
    // mm at 1000 pulses, degrees at 36 pulses (two decimals reach one pulse), Z in pulses.
    const ScopeReadout::Units units{{{"mm", 1000}, {"deg", 36}, {}}};
    // X: -12345 / 1000 = -12.345 mm, with the pulses in brackets. Y: -12345 / 36 = -342.92 and
    // 25000 / 36 = 694.44; one pulse is about 0.028 degrees, so two decimals tell pulses apart.
    // The band stays in pulses even on an axis with a unit.
    const std::string text = ScopeReadout::Measurements(m, kLetters, settled, 10, units);
    // Labels repeat from axis to axis, so each line is told apart by its unit. The final command
    // followed at once by a line break can only be that of Z.
    for (const char* line :
         {"  peak speed: 25.000 mm/s\n", "  final command: -12.345 mm (-12345)\n",
          "  largest following error: 0.007 mm (7)\n", "  peak acceleration: 500.000 mm/s\u00b2\n",
          "    overshoot: 0.015 mm (15)\n",
          "    cruise following error: peak 0.042 mm (42), RMS 0.040 mm (40)\n",
          "  peak speed: 694.44 deg/s\n", "  final command: -342.92 deg (-12345)\n",
          "\nZ\n  duration: 0.000 s\n  peak speed: 25000 PPS\n", "  final command: -12345\n",
          "band \u00b110 pulses"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
    }
}

TEST(ScopeReadout, SettlingFollowsAnAxisParagraphAndTheXyViewListsEachPlanesContourError) {
    std::array<MoveMeasurements, kScopeAxes> m{};
    m[0].valid = true;
    m[2].valid = true;
    std::array<std::optional<Settling>, kScopeAxes> settled{};
    Settling& x = settled[0].emplace();
    x.valid = true;
    x.inpS = 0.04;
    x.bandS = 0.05;
    x.overshoot = 15;
    x.cruisePeakError = 42;
    // 40.25 is exact in binary and lies halfway between two values of one decimal; the text
    // expects the even one, 40.2.
    x.cruiseRmsError = 40.25;
    // Engaged but left at its defaults, so Z gets the line saying that the command did not end.
    settled[2].emplace();  // the command did not end
    const std::string text = ScopeReadout::Measurements(m, kLetters, settled, 25);
    // Searched as one piece, which also fixes the order: settling comes right after the finish
    // line, and Z right after that because axis 1 is not valid.
    EXPECT_NE(text.find("  finish: -\n"
                        "  settling, band \u00b125 pulses:\n"
                        "    to INP: 0.040 s\n"
                        "    into the band: 0.050 s\n"
                        "    overshoot: 15 pulses\n"
                        "    cruise following error: peak 42, RMS 40.2 pulses\n"
                        "\nZ\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("  settling: the command did not end in the capture\n"), std::string::npos);
    settled[0]->inpS.reset();
    // The RMS is still set, yet the whole cruise line becomes a dash: it depends on the peak being
    // there.
    settled[0]->cruisePeakError.reset();
    EXPECT_NE(ScopeReadout::Measurements(m, kLetters, settled, 25)
                  .find("    to INP: -\n    into the band: 0.050 s\n    overshoot: 15 pulses\n"
                        "    cruise following error: -\n"),
              std::string::npos)
        << "what the capture did not show is a dash";

    ContourError arc;
    // These two flags choose the words in brackets: arc or line, encoders or command.
    arc.valid = arc.arc = arc.ofEncoders = true;
    arc.peak = 12.34;
    arc.rms = 4.56;
    ContourError line;
    line.valid = true;
    line.peak = 1;
    line.rms = 0.5;
    // The pair in the middle is not valid and leaves no heading behind. Values are rounded to one
    // decimal: 12.34 to 12.3 and 4.56 to 4.6.
    EXPECT_EQ(ScopeReadout::Contours({{"X / Y", arc}, {"X / Z", ContourError{}}, {"Y / Z", line}}),
              "\nX / Y contour error (arc, encoders):\n  peak 12.3, RMS 4.6 pulses\n"
              "\nY / Z contour error (line, command):\n  peak 1.0, RMS 0.5 pulses\n");
}

// Samples every 10 ms from 1 s on: axis 0's command 100 * i and encoder 100 * i - 3, its
// encoder read failing in sample 2; axis 2's speed 7 * i, its DRV on throughout.
class ScopeReadoutCursors : public ::testing::Test {
protected:
    ScopeReadoutCursors() : buffer(16), traces(buffer) {
        for (int i = 0; i < 5; ++i) {
            ScopeSample s;
            // The five samples lie at 1.00, 1.01, 1.02, 1.03 and 1.04 s.
            s.timeUs = 1000000 + 10000 * i;
            AxisReading& x = s.axes[0];
            x.command = 100 * i;
            x.encoder = 100 * i - 3;
            // In sample 2 the encoder field still holds 197, but its bit is missing, so the
            // readout must go by the bit and not by the number.
            x.valid = scope_read::Command | (i == 2 ? 0 : scope_read::Encoder);
            AxisReading& z = s.axes[2];
            z.speed = 7 * i;
            z.inputs = scope_input::Drive;
            z.valid = scope_read::Speed | scope_read::Inputs;
            buffer.Push(s);
        }
        // The expected lines follow this order. The Drive trace is included to show that it adds
        // no line of its own.
        traces.SetTraces({{0, ScopeChannel::Command},
                          {0, ScopeChannel::Encoder},
                          {2, ScopeChannel::Speed},
                          {2, ScopeChannel::Drive}});
        traces.SetRange(0, UINT64_MAX);
    }
    // Declared before `traces`, which is constructed from it: members are initialised in the order
    // of their declaration.
    ScopeBuffer buffer;
    ScopeTraces traces;
};

TEST_F(ScopeReadoutCursors, ShowTheValuesUnderEachCursorAndTheirDifference) {
    const std::optional<double> none;
    // A cursor shows the last sample at or before it: 1.015 falls on sample 1, giving 100, 97 and
    // 7, and 2.0, past the end, on sample 4, giving 400, 397 and 28. If just one of two cursors
    // has a value, the other is a dash and the difference is dropped; if neither has one, the
    // trace's line is left out.
    const struct {
        std::optional<double> a, b;
        std::string expected;
    } cases[] = {
        {none, none, ""},
        {1.015, none, "\nCursors  A 1.015 s\n  X command: 100\n  X encoder: 97\n  Z speed: 7\n"},
        {1.01, 1.04,
         "\nCursors  A 1.010 s  B 1.040 s  B-A 0.030 s\n"
         "  X command: 100 | 400 | 300\n  X encoder: 97 | 397 | 300\n  Z speed: 7 | 28 | 21\n"},
        // Under A the encoder read failed: its value is a dash and it has no difference.
        {1.025, 1.03,
         "\nCursors  A 1.025 s  B 1.030 s  B-A 0.005 s\n"
         "  X command: 200 | 300 | 100\n  X encoder: - | 297\n  Z speed: 14 | 21 | 7\n"},
        // Before the first sample there is nothing under B.
        {none, 0.5, "\nCursors  B 0.500 s\n"},
        {0.5, 2.0,
         "\nCursors  A 0.500 s  B 2.000 s  B-A 1.500 s\n"
         "  X command: - | 400\n  X encoder: - | 397\n  Z speed: - | 28\n"},
    };
    for (const auto& c : cases) {
        // In the failure message a cursor that is not set is printed as NaN, which tells the rows
        // apart.
        EXPECT_EQ(ScopeReadout::Cursors(c.a, c.b, traces, kLetters), c.expected)
            << (c.a ? *c.a : NAN) << " " << (c.b ? *c.b : NAN);
    }
}

}  // namespace
}  // namespace pavo
