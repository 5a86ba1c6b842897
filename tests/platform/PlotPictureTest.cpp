// The plot keeps its picture between paints and draws only what changed: whatever happened in
// between (samples arriving, old ones dropping, the view rolling or panning, a cursor, a value
// that widens a row), the picture must be the one a plot drawing everything at once makes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "ModalRun.h"
#include "ProbeDialog.h"
#include "platform/Plot.h"

namespace pavo {
namespace {

constexpr double kPeriod = 0.01;
constexpr int kTraces = 5;

// A ring of samples every 10 ms: five traces (a wave, another dashed, one with gaps, two
// signals) that gains samples at its end and loses them from its start.
class Rolling : public pf::PlotData {
public:
    size_t Count() const override { return samples_.size(); }
    double Time(size_t i) const override { return double(first_ + i) * kPeriod; }
    double Value(int trace, size_t i) const override { return samples_[i][size_t(trace)]; }

    // Triangles of whole numbers, so a row's range stays the same while the view rolls on
    // and only the columns that changed are drawn.
    void Add(size_t count, double spike = 0) {
        for (size_t k = 0; k < count; ++k) {
            const auto n = int64_t(first_ + samples_.size());
            const double wave = double(std::abs(n % 40 - 20) * 50) + spike;
            const double other = double(std::abs((n + 10) % 40 - 20) * 50 - 40);
            const bool gap = n % 97 < 9;  // now and then no value
            samples_.push_back({wave, other, gap ? NAN : double(std::abs(n % 24 - 12) * 10),
                                n % 37 < 11 ? 1.0 : 0.0, n % 200 < 3 ? 1.0 : 0.0});
        }
    }
    void Drop(size_t count) {
        for (size_t k = 0; k < count && !samples_.empty(); ++k) {
            samples_.pop_front();
            ++first_;
        }
    }
    double End() const { return double(first_ + samples_.size()) * kPeriod; }
    // The trough of the wave `back` seconds before the end raised to the top in place, its
    // time kept: only a whole refresh may show this.
    void RaiseTrough(double back) {
        size_t i = samples_.size() - size_t(back / kPeriod);
        while (i > 0 && (first_ + i) % 40 != 20)
            --i;
        samples_[i][0] = 1000;
    }

private:
    std::deque<std::array<double, kTraces>> samples_;
    size_t first_ = 0;
};

constexpr char kHost[] = R"({"id": 991, "caption": "Plots", "size": [300, 160],
  "controls": []})";

void SetUp(pf::Plot& plot, const Rolling& data) {
    plot.SetRows({{"Wave", "u", false, 2, false},
                  {"Gaps", "u", false, 1, true},
                  {"Signals", "", true, 1, false}});
    std::vector<pf::PlotTrace> traces = {{"a", {200, 0, 0}, 0, false, {}},
                                         {"b", {0, 0, 200}, 0, true, {}},
                                         {"c", {0, 120, 0}, 1, false, {}},
                                         {"d", {120, 0, 120}, 2, false, {}},
                                         {"e", {0, 120, 120}, 2, false, {}}};
    plot.SetTraces(traces);
    plot.SetData(&data);
}

std::string Picture(const pf::Plot& plot) {
    std::string png;
    EXPECT_TRUE(plot.RenderPng(png));
    return png;
}

struct Step {
    const char* what;
    std::function<void(Rolling&, pf::Plot&)> change;
    bool appended;  // the change only rolled the data on
};

// Runs `steps` on a plot that keeps its picture, comparing it after each with a new plot.
void ExpectSameAsDrawnAnew(double span, const std::vector<Step>& steps) {
    ProbeDialog host(kHost);
    RunModal<ProbeDialog>(host, [&](ProbeDialog& d) {
        Rolling data;
        data.Add(3000);
        pf::Plot kept;
        ASSERT_TRUE(kept.Create(d, {0, 0, 378, 260}));  // a time area of 300 pixels
        SetUp(kept, data);
        kept.SetTimeView(data.End() - span, data.End());
        std::string before = Picture(kept);
        for (const Step& step : steps) {
            step.change(data, kept);
            if (step.appended) {
                kept.RefreshAppended();
            } else {
                kept.Refresh();
            }
            const std::string now = Picture(kept);
            pf::Plot anew;
            ASSERT_TRUE(anew.Create(d, {0, 0, 378, 260}));
            SetUp(anew, data);
            anew.SetTimeView(kept.ViewStart(), kept.ViewEnd());
            for (int k = 0; k < 2; ++k)
                anew.SetCursor(k, kept.Cursor(k));
            EXPECT_NE(now, before) << step.what << ": the step changed nothing to compare";
            EXPECT_EQ(now, Picture(anew)) << step.what << " (view " << span << " s)";
            before = now;
        }
        d.EndDialog(pf::IDCANCEL);
    });
}

// Rolls the view to the newest sample, as the scope does.
void Roll(Rolling& data, pf::Plot& plot, size_t samples, double span) {
    data.Add(samples);
    plot.SetTimeView(data.End() - span, data.End());
}

std::vector<Step> Steps(double span) {
    return {
        {"a few samples, less than a column", [=](Rolling& d, pf::Plot& p) { Roll(d, p, 2, span); },
         true},
        {"samples over several columns", [=](Rolling& d, pf::Plot& p) { Roll(d, p, 57, span); },
         true},
        {"the oldest samples dropped, the first in view",
         [=](Rolling& d, pf::Plot& p) {
             d.Drop(d.Count() - size_t(span * 0.7 / kPeriod));  // its start now in view
             Roll(d, p, 31, span);
         },
         true},
        {"a cursor placed", [](Rolling&, pf::Plot& p) { p.SetCursor(0, p.ViewEnd() - 0.37); },
         false},
        {"panned back",
         [=](Rolling&, pf::Plot& p) {
             p.SetTimeView(p.ViewStart() - span * 0.3, p.ViewEnd() - span * 0.3);
         },
         false},
        {"a value changed in place", [=](Rolling& d, pf::Plot&) { d.RaiseTrough(span * 0.5); },
         false},
        {"rolled on again after a pan", [=](Rolling& d, pf::Plot& p) { Roll(d, p, 13, span); },
         true},
        {"a value that widens its row",
         [=](Rolling& d, pf::Plot& p) {
             d.Add(1, 5000);
             p.SetTimeView(d.End() - span, d.End());
         },
         true},
    };
}

TEST(PlotPicture, KeptPictureEqualsOneDrawnAnewWhenSamplesAreDenserThanPixels) {
    ExpectSameAsDrawnAnew(24.0, Steps(24.0));  // eight samples a column
}

TEST(PlotPicture, KeptPictureEqualsOneDrawnAnewWhenSamplesAreSparserThanPixels) {
    ExpectSameAsDrawnAnew(1.2, Steps(1.2));  // a sample every two and a half columns
}

}  // namespace
}  // namespace pavo
