// The scope's channel list: what is drawn, at what scale, and what the readout still says.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ScopeOpenFixture.h"
#include "platform/ToolPlacement.h"
#include "platform/testing/PlotProbe.h"
#include "platform/testing/Robot.h"
#include "platform/testing/TextFitProbe.h"
#include "scope/ScopeChannels.h"
#include "scope/ScopeView.h"
#include "support/PromptsRecorder.h"

namespace pavo {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Works the scope's channel list as a user would and compares the plot, the axis rows and the
// readout with the samples behind them. A choice made in the list changes which traces exist and
// how their values are scaled, while the buffer and the readout keep the true values. The fixture
// opens the scope and its list and hands both to the test's body. Traces are looked up by name,
// because their indices shift whenever one is hidden.
class ScopeChannelsTest : public ScopeOpenTest {
protected:
    // The scope on `axes` with its channel list open.
    void WithChannels(std::array<uint32_t, kScopeAxes> axes,
                      const std::function<void(ScopeWindow&, ScopeChannels&)>& body) {
        WithScope(axes, false, [&](ScopeWindow& scope) {
            pf::Robot::Click(scope, ScopeWindow::IDC_CHANNELS);
            ASSERT_TRUE(scope.ChannelList().IsWindowOpen());
            body(scope, scope.ChannelList());
        });
    }
    // Moves on for two seconds, pauses and places cursor A on sample `i`: the readout then.
    std::string PauseWithCursorAt(ScopeWindow& scope, size_t i) {
        // At one sample each 10 ms this gives about 200 samples, so i has to stay below that.
        clock.Advance(2000);
        // Paused before the click, so that the view and the readout stand still while a test
        // compares them.
        pf::Robot::Click(scope, ScopeWindow::IDC_PAUSE);
        // Sample times are in microseconds, the plot's time axis in seconds.
        pf::PlotProbe(scope.GetPlot()).Click(scope.Buffer().At(i).timeUs / 1e6);
        return scope.GetItemText(ScopeWindow::IDC_READOUT);
    }
    static std::vector<std::string> Names(const pf::Plot& plot) {
        std::vector<std::string> names;
        for (const pf::PlotTrace& t : plot.Traces())
            names.push_back(t.name);
        return names;
    }
    // Gives the index into Traces(), or -1 if no such trace is drawn. An index holds until the
    // next change to the list.
    static int Find(const pf::Plot& plot, const std::string& name) {
        const auto names = Names(plot);
        const auto it = std::find(names.begin(), names.end(), name);
        return it == names.end() ? -1 : int(it - names.begin());
    }
    // Cleared first so the new text replaces the old. The text is then typed, so the field handles
    // it on the way and not just as a finished value.
    static void Retype(pf::Dialog& d, int id, const char* text) {
        pf::Robot::ClearEdit(d, id);
        pf::Robot::Type(d, id, text);
    }

    PromptsRecorder prompts;
};

TEST_F(ScopeChannelsTest, HidingAnAxisOrAChannelLeavesItsTracesOutOfThePlot) {
    WithChannels({1, 2, 0}, [&](ScopeWindow& scope, ScopeChannels& list) {
        const pf::Plot& plot = scope.GetPlot();
        // Two axes with all their channels; the third column has no axis and adds no trace.
        ASSERT_EQ(plot.Traces().size(), 2u * kScopeChannels);
        EXPECT_EQ(list.GetItemText(ScopeChannels::IDC_AXIS), "Axis X");
        EXPECT_EQ(list.GetItemText(ScopeChannels::IDC_AXIS + 2 * ScopeChannels::kColumn),
                  "Column 3: no axis");
        EXPECT_FALSE(list.IsItemEnabled(ScopeChannels::IDC_AXIS + 2 * ScopeChannels::kColumn));
        // Each swatch in the colour of its trace.
        for (int axis : {0, 1}) {
            const int speed = Find(plot, std::string(axis == 0 ? "X" : "Y") + " speed");
            ASSERT_GE(speed, 0);
            EXPECT_EQ(list.GetItemColor(ScopeChannels::SwatchId(axis, ScopeChannel::Speed)),
                      plot.Traces()[size_t(speed)].color);
        }

        pf::Robot::Click(list, ScopeChannels::IDC_AXIS);  // X off
        EXPECT_EQ(plot.Traces().size(), size_t(kScopeChannels));
        for (const std::string& name : Names(plot))
            EXPECT_EQ(name[0], 'Y') << name;
        // The channel boxes of a hidden axis are disabled, as they would have nothing to show.
        EXPECT_FALSE(list.IsItemEnabled(ScopeChannels::ShownId(0, ScopeChannel::Speed)));
        clock.Advance(200);  // samples still come for the hidden axis
        // Hiding affects the drawing alone: 200 ms at 10 ms a sample still gives 20 samples.
        EXPECT_EQ(scope.Buffer().Size(), 20u);

        pf::Robot::Click(list, ScopeChannels::IDC_AXIS);  // X on again
        pf::Robot::Click(list, ScopeChannels::ShownId(0, ScopeChannel::Encoder));
        pf::Robot::Click(list, ScopeChannels::ShownId(1, ScopeChannel::Alarm));
        // One channel is hidden on each axis, which leaves 20 - 2 = 18 traces. The same channel of
        // the other axis is not touched.
        EXPECT_EQ(plot.Traces().size(), 2u * kScopeChannels - 2);
        EXPECT_EQ(Find(plot, "X encoder"), -1);
        EXPECT_EQ(Find(plot, "Y ALM"), -1);
        EXPECT_GE(Find(plot, "X command"), 0);
        EXPECT_GE(Find(plot, "Y DRV"), 0);
        // The plot's traces and the data's are the same list: the data draws the trace named.
        const auto& traces = dynamic_cast<const ScopeView&>(*plot.Data()).Live()->Traces();
        // The plot asks the data for a value by trace index, so a difference in length or order
        // would draw one channel under the name of another.
        ASSERT_EQ(traces.size(), plot.Traces().size());
        EXPECT_EQ(traces[size_t(Find(plot, "Y speed"))].axis, 1);
        EXPECT_EQ(traces[size_t(Find(plot, "Y speed"))].channel, ScopeChannel::Speed);

        // Other axes keep the choice made for each column.
        scope.SetTarget(WorkTarget::OfAxes("Test", kSlot, {4, 2, 0}, false));
        // The choice belongs to the column, not to the axis: the encoder was hidden while column 1
        // showed X, and stays hidden now that it shows Z.
        EXPECT_EQ(Find(plot, "Z encoder"), -1);
        EXPECT_EQ(list.GetItemText(ScopeChannels::IDC_AXIS), "Axis Z");
        // Reset brings back all traces, and the boxes in the list must follow.
        pf::Robot::Click(list, ScopeChannels::IDC_RESET);
        EXPECT_EQ(plot.Traces().size(), 2u * kScopeChannels);
        EXPECT_EQ(list.GetCheck(ScopeChannels::ShownId(0, ScopeChannel::Encoder)), 1);
    });
}

TEST_F(ScopeChannelsTest, AScaleAndOffsetChangeWhatIsDrawnNotWhatTheReadoutSays) {
    WithChannels({1, 0, 0}, [&](ScopeWindow& scope, ScopeChannels& list) {
        // 100000 pulses at 1000 PPS last 100 s, so the axis is still moving at constant speed when
        // the scope is paused.
        ASSERT_EQ(0, sim.Driver().kv4mx_const_move(kSlot, 1, 1000, 100000));
        const std::string readout = PauseWithCursorAt(scope, 50);
        pf::Plot& plot = scope.GetPlot();
        ASSERT_THAT(readout, HasSubstr("X speed: 1000\n"));

        Retype(list, ScopeChannels::ScaleId(0, ScopeChannel::Speed), "0.01");
        Retype(list, ScopeChannels::OffsetId(0, ScopeChannel::Command), "-500");
        Retype(list, ScopeChannels::ScaleId(0, ScopeChannel::Encoder), "-2");
        // Typing passes through unfinished texts such as "-" and "0.", and none of them may beep.
        EXPECT_EQ(prompts.Beeps(), 0);
        const auto& data = *plot.Data();
        const int speed = Find(plot, "X speed"), command = Find(plot, "X command"),
                  encoder = Find(plot, "X encoder");
        ASSERT_GE(speed, 0);
        const size_t i = 50;
        const ScopeSample& s = scope.Buffer().At(i);
        // The drawn value is the reading times the scale plus the offset: a speed of 1000 at 0.01
        // is drawn as 10, and a command c with offset -500 as c - 500.
        EXPECT_DOUBLE_EQ(data.Value(speed, i), 0.01 * s.axes[0].speed);
        EXPECT_DOUBLE_EQ(data.Value(command, i), s.axes[0].command - 500.0);
        EXPECT_DOUBLE_EQ(data.Value(encoder, i), -2.0 * s.axes[0].encoder);
        // A summary of a stretch scaled the same way; a negative scale turns it over.
        const pf::PlotSpan span = data.Span(encoder, 10, 90);
        // Span takes samples 10 to 89, its end being exclusive. The encoder rises over them, so
        // after the factor -2 the first sample is the maximum and the last the minimum.
        EXPECT_DOUBLE_EQ(span.max, -2.0 * scope.Buffer().At(10).axes[0].encoder);
        EXPECT_DOUBLE_EQ(span.min, -2.0 * scope.Buffer().At(89).axes[0].encoder);
        EXPECT_DOUBLE_EQ(span.first, -2.0 * scope.Buffer().At(10).axes[0].encoder);

        EXPECT_EQ(scope.GetItemText(ScopeWindow::IDC_READOUT), readout) << "true values";
        EXPECT_EQ(plot.Traces()[size_t(speed)].note, "\u00d70.01");
        EXPECT_EQ(plot.Traces()[size_t(command)].note, "-500");
        // A trace holds the number of its row, through which its label is found. The label names
        // the scale or offset, so that scaled values are not read as true ones.
        const std::string& speedRow = plot.Rows()[size_t(plot.Traces()[size_t(speed)].row)].unit;
        EXPECT_THAT(speedRow, HasSubstr("X speed \u00d70.01"));
        EXPECT_THAT(plot.Rows()[0].unit, HasSubstr("X command -500, X encoder \u00d7-2"));

        // Typing on the way to a number is left alone; anything else beeps and goes back.
        struct Case {
            const char* typed;
            const char* shown;
            int beeps;
        } cases[] = {
            {"1e", "1e", 0},
            {"1e-", "1e-", 0},
            {"1e-3", "1e-3", 0},
            {"1e-3x", "0.001", 1},
            {"2e10", "1000000000", 1},
            {"-", "-", 0},
            {"-1000000001", "-1000000000", 1},
        };
        const int id = ScopeChannels::ScaleId(0, ScopeChannel::Speed);
        // The cases follow each other in one field. "1e" and "-" may still become numbers and
        // stay. The x in "1e-3x" beeps and puts back the last number in its plain form, 0.001.
        // "2e10" goes past the limit at its last digit and becomes 1000000000.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            // The recorder counts over the whole test, so each case compares with the count before
            // it.
            const int before = prompts.Beeps();
            Retype(list, id, c.typed);
            EXPECT_EQ(list.GetItemText(id), c.shown);
            EXPECT_EQ(prompts.Beeps() - before, c.beeps);
        }
        // The limited value of the last case, not the typed -1000000001, is what reaches the
        // scope. This depends on the order of the cases.
        EXPECT_EQ(scope.Choice().At(0, ScopeChannel::Speed).scale, -1e9);
        EXPECT_TRUE(prompts.Messages().empty());
    });
}

TEST_F(ScopeChannelsTest, AutoScaleFitsEveryAnalogueTraceIntoItsRowOverTheView) {
    WithChannels({1, 2, 0}, [&](ScopeWindow& scope, ScopeChannels& list) {
        ASSERT_EQ(0, sim.Driver().kv4mx_const_move(kSlot, 1, 1000, 1000000));
        // 300 pulses at 100 PPS take 3 s, so this axis too is still moving after the two seconds
        // and its command does not go flat.
        ASSERT_EQ(0, sim.Driver().kv4mx_const_move(kSlot, 2, 100, 300));
        const std::string readout = PauseWithCursorAt(scope, 150);
        pf::Plot& plot = scope.GetPlot();

        pf::Robot::Click(list, ScopeChannels::IDC_AUTO_SCALE);
        ASSERT_TRUE(scope.Choice().autoScale);
        // The scale fields are disabled while the plot chooses the scale itself.
        EXPECT_FALSE(list.IsItemEnabled(ScopeChannels::ScaleId(0, ScopeChannel::Speed)));
        const auto& data = *plot.Data();
        for (const std::string name : {"X command", "Y command", "X speed", "Y speed"}) {
            SCOPED_TRACE(name);
            const int t = Find(plot, name);
            ASSERT_GE(t, 0);
            const pf::PlotSpan all = data.Span(t, 0, data.Count());
            // The small margin allows for rounding when values are mapped to the range 0 to 1.
            EXPECT_GE(all.min, -1e-9);
            EXPECT_LE(all.max, 1.0 + 1e-9);
            EXPECT_EQ(plot.Traces()[size_t(t)].note, "normalised");
        }
        // The X and Y commands, a thousand times apart, now span the same height.
        const pf::PlotSpan x = data.Span(Find(plot, "X command"), 0, data.Count());
        const pf::PlotSpan y = data.Span(Find(plot, "Y command"), 0, data.Count());
        // Staying inside 0 to 1 would also hold for a squashed trace, so the full height is
        // checked as well.
        EXPECT_NEAR(x.max - x.min, 1.0, 1e-9);
        EXPECT_NEAR(y.max - y.min, 1.0, 1e-9);
        EXPECT_THAT(plot.Rows()[0].unit, HasSubstr("normalised"));
        EXPECT_EQ(scope.GetItemText(ScopeWindow::IDC_READOUT), readout);

        pf::Robot::Click(list, ScopeChannels::IDC_AUTO_SCALE);
        // No scale or offset was typed in this test, so with auto scale off the drawn value equals
        // the counter.
        EXPECT_DOUBLE_EQ(data.Value(Find(plot, "X command"), 150),
                         scope.Buffer().At(150).axes[0].command)
            << "back to the values as read";
        EXPECT_THAT(plot.Rows()[0].unit, Not(HasSubstr("normalised")));
    });
}

TEST_F(ScopeChannelsTest, EveryControlOfTheListShowsWholeAndApartFromTheOthers) {
    // All three columns have an axis here, so the axis names and controls of each are in use.
    WithChannels({1, 2, 4}, [&](ScopeWindow& scope, ScopeChannels& list) {
        for (const pf::TextOverflow& o : pf::TextFitProbe::Check(list)) {
            ADD_FAILURE() << "control " << o.id << " cuts \"" << o.text << "\": " << o.how;
        }
        std::vector<int> ids;
        for (int a = 0; a < kScopeAxes; ++a) {
            ids.push_back(ScopeChannels::IDC_AXIS + ScopeChannels::kColumn * a);
            for (int c = 0; c < kScopeChannels; ++c) {
                const auto channel = static_cast<ScopeChannel>(c);
                ids.push_back(ScopeChannels::ShownId(a, channel));
                ids.push_back(ScopeChannels::SwatchId(a, channel));
                // Scale and offset fields exist for the analogue channels alone, which come first
                // in the channel order. The signals have just a box and a swatch.
                if (c < ScopeChannels::kAnalogue) {
                    ids.push_back(ScopeChannels::ScaleId(a, channel));
                    ids.push_back(ScopeChannels::OffsetId(a, channel));
                }
            }
        }
        ids.insert(ids.end(), {ScopeChannels::IDC_AUTO_SCALE, ScopeChannels::IDC_RESET,
                               ScopeChannels::IDC_CLOSE});
        const pf::Rect client = list.GetClientRect();
        for (int id : ids) {
            const pf::Rect r = list.GetItemRect(id);
            ASSERT_TRUE(list.HasItem(id)) << id;
            // First each control must lie inside the window, then it is held against each other
            // one, so that a clash names both ids.
            EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right &&
                        r.bottom <= client.bottom)
                << id;
            for (int other : ids) {
                if (other != id) {
                    EXPECT_FALSE(pf::ToolPlacement::Overlap(r, list.GetItemRect(other)))
                        << id << " and " << other;
                }
            }
        }
        pf::Robot::Click(list, ScopeChannels::IDC_CLOSE);
        EXPECT_FALSE(list.IsWindowOpen());
        pf::Robot::Click(scope, ScopeWindow::IDC_CHANNELS);
        EXPECT_TRUE(list.IsWindowOpen());
        // Escape goes to the scope, not to the list, which has to close along with it.
        pf::Robot::PressEscape(scope);
        EXPECT_FALSE(list.IsWindowOpen()) << "it goes with the scope";
    });
}

}  // namespace
}  // namespace pavo
