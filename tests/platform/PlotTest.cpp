// The plot's reduction of a trace to one column per pixel, and its cursors and view.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/Plot.h"
#include "platform/testing/PlotProbe.h"

namespace pavo {
namespace {

// Samples at t = i * step; NaN is a gap.
class Series : public pf::PlotData {
public:
    Series(std::vector<double> v, double step) : v_(std::move(v)), step_(step) {}
    size_t Count() const override { return v_.size(); }
    double Time(size_t i) const override { return double(i) * step_; }
    // The trace number is ignored, so a test may ask for any trace and read the same values.
    double Value(int, size_t i) const override { return v_[i]; }

private:
    std::vector<double> v_;
    double step_;
};

TEST(DecimateTrace, KeepsEachColumnsExtremesAndItsFirstAndLastSample) {
    // Ten samples per pixel over 4 pixels: a spike in column 1 must survive.
    std::vector<double> v(40, 0.0);
    // Each sample's value is its own index, so the first and last values expected below also tell
    // which samples a column took.
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = double(i);
    // Both extremes lie inside column 1, away from its first sample 10 and last sample 19, so a
    // reduction that kept only the ends would lose them.
    v[13] = 1000;
    v[17] = -5;
    const Series s(v, 0.1);
    std::vector<pf::PlotColumn> out;
    // Four time units over 4 pixels make each column 1.0 wide, so column 1 takes samples 10 to 19.
    pf::DecimateTrace(s, 0, 0.0, 4.0, 4, out);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[1].x, 1);
    EXPECT_EQ(out[1].min, -5);
    EXPECT_EQ(out[1].max, 1000);
    EXPECT_EQ(out[1].first, 10);
    EXPECT_EQ(out[1].last, 19);
    EXPECT_EQ(out[3].last, 39);
    for (const auto& c : out)
        EXPECT_FALSE(c.gapBefore);
}

TEST(DecimateTrace, GapsBreakTheLineAndOnlyTheViewIsRead) {
    const double nan = NAN;
    const Series s({1, 2, nan, nan, 5, 6, 7, 8}, 1.0);
    std::vector<pf::PlotColumn> out;
    // The two NaN samples make no column, which leaves 6 of 8; the third column is therefore
    // sample 4, at pixel 4 with value 5.
    pf::DecimateTrace(s, 0, 0.0, 8.0, 8, out);  // a pixel per sample
    ASSERT_EQ(out.size(), 6u);
    EXPECT_FALSE(out[1].gapBefore);
    EXPECT_TRUE(out[2].gapBefore) << "the sample after the gap starts a new line";
    EXPECT_EQ(out[2].x, 4);
    EXPECT_EQ(out[2].first, 5);

    // A pixel is now 2.0 / 200 = 0.01 wide. Only the samples at 5 and 6 are in view, and the first
    // lands on pixel (5 - 4.5) / 0.01 = 50. The vector still holds the last result, which the call
    // must replace.
    pf::DecimateTrace(s, 0, 4.5, 6.5, 200, out);  // zoomed in past the gap
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].first, 6);
    EXPECT_EQ(out[0].x, 50);
    EXPECT_FALSE(out[0].gapBefore) << "a gap before the view breaks nothing in it";

    // The last sample is at 7, so this view has width but no data.
    pf::DecimateTrace(s, 0, 10, 20, 100, out);
    EXPECT_TRUE(out.empty());
    pf::DecimateTrace(s, 0, 2, 2, 100, out);
    EXPECT_TRUE(out.empty()) << "an empty view";
}

TEST(PlotTicks, LabelsAreExactDecimalsAndWholeNumbersGetNoFractionalTicks) {
    struct Case {
        double value, step;
        const char* label;
    };
    // The step sets the number of decimals: 0.05 gives two. A tiny remainder left by adding steps
    // must read as zero, without a minus sign.
    const Case labels[] = {
        {1000000, 200000, "1000000"}, {999999.5, 0.5, "999999.5"},
        {1200000, 100000, "1200000"}, {2147483647, 5e8, "2147483647"},
        {-3e9, 1e9, "-3000000000"},   {0.25, 0.05, "0.25"},
        {1e-12, 0.1, "0.0"},          {-1e-12, 1, "0"},
        {0.001, 0.001, "0.001"},      {12.5, 2.5, "12.5"},
    };
    for (const Case& c : labels) {
        EXPECT_EQ(pf::TickLabel(c.value, c.step), c.label) << c.value << " step " << c.step;
    }
    // Ticks of a few pulses: whole pulses, never half ones.
    EXPECT_EQ(pf::TickStep(3, 6, true), 1.0);
    // 3 / 6 is already a usable step of 0.5; asking for whole numbers raises it to 1.
    EXPECT_EQ(pf::TickStep(3, 6, false), 0.5);
    EXPECT_EQ(pf::TickStep(1e6, 5, true), 200000.0);
    // A range of zero must still give a step above zero.
    EXPECT_EQ(pf::TickStep(0, 5, true), 1.0);
}

TEST(Plot, ClicksPlaceTwoCursorsThenMoveTheNearerAndTheViewFitsTheData) {
    const Series s({0, 1, 2, 3}, 0.5);
    pf::Plot plot;
    int heard = 0;
    plot.onCursorsChanged = [&] { ++heard; };
    pf::PlotProbe user(plot);
    user.Click(0.2);
    user.Click(1.0);
    // 0.9 is 0.1 from the second cursor and 0.7 from the first, so the second one moves.
    user.Click(0.9);
    EXPECT_EQ(*plot.Cursor(0), 0.2);
    EXPECT_EQ(*plot.Cursor(1), 0.9);
    user.ClearCursors();
    EXPECT_FALSE(plot.Cursor(0) || plot.Cursor(1));
    // Three clicks and one clearing: removing both cursors notifies once, not once per cursor.
    EXPECT_EQ(heard, 4);
    plot.SetData(&s);
    plot.Fit();
    EXPECT_EQ(plot.ViewStart(), 0.0);
    // The last of the four samples is at 3 * 0.5.
    EXPECT_EQ(plot.ViewEnd(), 1.5);
    plot.SetTimeView(3, 3);
    EXPECT_GT(plot.ViewEnd(), plot.ViewStart()) << "a view never has no width";
}

}  // namespace
}  // namespace pavo
