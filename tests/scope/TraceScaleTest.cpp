// How a trace is drawn other than as read: its scale and offset, fitted into its row, and what
// its legend says of that.
#include <gtest/gtest.h>

#include <cmath>

#include "scope/ScopeTraces.h"
#include "scope/TraceChoice.h"

namespace pavo {
namespace {

TEST(TraceChoice, ANoteSaysHowATraceIsDrawnAndNothingForOneDrawnAsRead) {
    // A scale of 1 or an offset of 0 is left out of the note. The sum 0.1 + 0.2 is
    // 0.30000000000000004 as a double, so expecting 0.3 shows that the note rounds.
    struct Case {
        double scale, offset;
        const char* note;
    } cases[] = {
        {1, 0, ""},
        {0.01, 0, "\u00d70.01"},
        {1, 500, "+500"},
        {2, -0.5, "\u00d72 -0.5"},
        {-1, 0, "\u00d7-1"},
        {1e6, 0, "\u00d71000000"},
        {0.1 + 0.2, 0, "\u00d70.3"},
        {1e-7, 0, "\u00d71e-07"},
    };
    for (const Case& c : cases) {
        TraceChoice choice;
        choice.At(1, ScopeChannel::Speed) = {true, c.scale, c.offset};
        EXPECT_EQ(choice.Note(1, ScopeChannel::Speed), c.note) << c.scale << " " << c.offset;
        EXPECT_EQ(choice.Note(0, ScopeChannel::Speed), "") << "another axis is as read";
    }
    TraceChoice choice;
    choice.At(0, ScopeChannel::Drive).scale = 5;
    EXPECT_EQ(choice.Note(0, ScopeChannel::Drive), "") << "a lane has no scale";
    // With autoScale on, a scaled channel's note gives way to one word, while a lane such as Alarm
    // still has none.
    choice.autoScale = true;
    EXPECT_EQ(choice.Note(0, ScopeChannel::Encoder), "normalised");
    EXPECT_EQ(choice.Note(0, ScopeChannel::Alarm), "");
    choice.ShowAxis(2, false);
    EXPECT_FALSE(choice.Shown(2, ScopeChannel::Command));
    EXPECT_TRUE(choice.Shown(1, ScopeChannel::Command));
    EXPECT_FALSE(choice.Shown(3, ScopeChannel::Command)) << "no such axis";
    // Reset must bring back the hidden axis and clear autoScale together.
    choice.Reset();
    EXPECT_TRUE(choice.Shown(2, ScopeChannel::Command));
    EXPECT_FALSE(choice.autoScale);
}

// Eleven samples of axis 0: the command at rest at 1000, the encoder climbing 0..100, DRV high.
ScopeBuffer Climb() {
    // Room for 32 keeps all eleven samples, so the indices used below are also the values of i.
    ScopeBuffer buffer(32);
    for (int i = 0; i <= 10; ++i) {
        ScopeSample s;
        s.timeUs = i * 10000;
        AxisReading& r = s.axes[0];
        r.command = 1000;
        r.encoder = 10 * i;
        r.inputs = scope_input::Drive;
        r.valid = scope_read::Command | scope_read::Encoder | scope_read::Inputs;
        buffer.Push(s);
    }
    return buffer;
}

TEST(ScopeTraces, FittedTracesSpanTheirRowAFlatOneSitsInItsMiddleAndLanesStayAsRead) {
    const ScopeBuffer buffer = Climb();
    ScopeTraces traces(buffer);
    // Each entry ends with scale and offset: the resting command reads 1000 * 3 + 1 = 3001, and
    // the encoder is turned upside down.
    traces.SetTraces({{0, ScopeChannel::Command, 3, 1},
                      {0, ScopeChannel::Encoder, -1, 0},
                      {0, ScopeChannel::Drive, 5, 2}});
    EXPECT_EQ(traces.Traces()[2].scale, 1) << "a lane is never scaled";
    EXPECT_EQ(traces.Value(0, 4), 3001);
    EXPECT_EQ(traces.Value(2, 4), 1) << "DRV high, as read";
    // The end index is excluded: samples 2 to 5 read 20 to 50, drawn as -20 to -50. Sample 6 would
    // have made the minimum -60.
    const pf::PlotSpan turned = traces.Span(1, 2, 6);
    EXPECT_EQ(turned.min, -50);
    EXPECT_EQ(turned.max, -20);
    EXPECT_EQ(turned.first, -20);
    EXPECT_EQ(turned.last, -50);

    // Fitting replaces the trace's own scale of -1: reading 0 maps to 0 and 50 to 1, so sample 10,
    // at 100, lands on 2.
    traces.FitEach(0, 6);  // the encoder 0..50 in view
    ASSERT_TRUE(traces.Fitted());
    EXPECT_DOUBLE_EQ(traces.Value(0, 3), 0.5) << "flat: the middle of its row";
    EXPECT_DOUBLE_EQ(traces.Value(1, 0), 0);
    EXPECT_DOUBLE_EQ(traces.Value(1, 5), 1);
    EXPECT_DOUBLE_EQ(traces.Value(1, 10), 2) << "past the view, on the same scale";
    EXPECT_EQ(traces.Value(2, 3), 1);
    // Neither the fit nor the scale of -1 touches TrueValue.
    EXPECT_EQ(traces.TrueValue(1, 5), 50) << "the readout's value";
    traces.Unfit();
    EXPECT_EQ(traces.Value(1, 5), -50);
    // NaN compares unequal even to itself, so EXPECT_EQ could not check this.
    EXPECT_TRUE(std::isnan(traces.Value(5, 0))) << "no such trace";
}

TEST(TraceChoice, NumbersAreWrittenAsTyped) {
    struct Case {
        double v;
        const char* text;
    } cases[] = {{0, "0"},         {1, "1"},       {-1000000000, "-1000000000"},
                 {0.001, "0.001"}, {12.5, "12.5"}, {123456.789, "123456.789"},
                 {1e-9, "1e-09"},  {1e15, "1e+15"}};
    // Nine digits survive in 123456.789, where the usual six of %g would give 123457.
    for (const Case& c : cases) {
        EXPECT_EQ(TraceNumber(c.v), c.text) << c.v;
    }
}

}  // namespace
}  // namespace pavo
