// What the plot draws besides its traces: the legend of each row, markers at given times, the
// contour error under an XY panel, and the legend of the exported picture.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/Dialog.h"
#include "platform/DialogTemplate.h"
#include "platform/EventLoop.h"
#include "platform/Plot.h"
#include "platform/testing/PlotProbe.h"

namespace pavo {
namespace {

constexpr std::string_view kHost = R"({"id": 905, "caption": "Host", "size": [400, 260],
  "controls": [{"kind": "button", "id": 1, "text": "OK", "rect": [350, 240, 40, 14]}]})";

constexpr pf::Color kBlue{25, 80, 200}, kGreen{20, 140, 40}, kOrange{255, 120, 0};
constexpr pf::Rect kPlace{0, 0, 640, 360};

// A plot of 640 x 360 pixels in an open dialog, handed to `body`.
void WithPlot(const std::function<void(pf::Plot&)>& body) {
    pf::Dialog host(pf::ParseDialogTemplate(kHost, "host"));
    pf::RunInNextModal([&](pf::Dialog& d) {
        pf::Plot plot;
        ASSERT_TRUE(plot.Create(d, kPlace));
        body(plot);
        d.EndDialog(pf::IDOK);
    });
    host.DoModal();
}

// Two analogue rows, the first with two traces; no samples, so every pixel of a trace's
// colour is the legend's.
void TwoRows(pf::Plot& plot) {
    plot.SetRows({{"Speed", "PPS", false, 1, true}, {"Acceleration", "PPS/s", false, 1, true}});
    pf::PlotTrace x{"X speed", kBlue, 0, false, "\u00d70.01"};
    pf::PlotTrace y{"Y speed", kGreen, 0, false, ""};
    plot.SetTraces({x, y});
}

TEST(PlotLegend, EachRowNamesItsTracesInTheirColoursAtItsTop) {
    WithPlot([](pf::Plot& plot) {
        TwoRows(plot);
        pf::PlotProbe probe(plot);
        const pf::PlotPicture before = probe.Snapshot();
        ASSERT_EQ(before.width, kPlace.Width());
        const pf::Rect top{0, 0, before.width, 40};
        EXPECT_GT(before.Count(kBlue, top), 10) << "X speed's stroke";
        EXPECT_GT(before.Count(kGreen, top), 10) << "Y speed's stroke";
        EXPECT_EQ(before.Count(kBlue, {0, 40, before.width, before.height}), 0)
            << "nothing of the first row's traces in the second row";

        plot.SetTraces({{"Y speed", kGreen, 1, false, ""}});  // X hidden, Y in the second row
        const pf::PlotPicture after = probe.Snapshot();
        EXPECT_EQ(after.Count(kBlue), 0) << "a trace not handed to the plot has no legend";
        EXPECT_EQ(after.Count(kGreen, top), 0);
        EXPECT_GT(after.Count(kGreen, {0, 40, after.width, after.height}), 10);
    });
}

// A ramp from 0 to 1000 over one second, 1000 samples.
class Ramp : public pf::PlotData {
public:
    size_t Count() const override { return 1000; }
    double Time(size_t i) const override { return double(i) / 1000.0; }
    double Value(int, size_t i) const override { return double(i); }
};

TEST(PlotLegend, TheLegendNeverHidesATraceAtTheTopOfItsRow) {
    WithPlot([](pf::Plot& plot) {
        plot.Move({0, 0, 640, 140});  // a low row: its padding alone would leave the top line
        plot.SetRows({{"Position", "pulses", false, 1, true}});
        plot.SetTraces({{"X command", kBlue, 0, false, ""}});
        const Ramp ramp;
        plot.SetData(&ramp);
        plot.SetTimeView(0, 1);
        pf::PlotProbe probe(plot);
        const pf::PlotPicture picture = probe.Snapshot();
        // The ramp's last columns reach the top of the row, right where the legend stands:
        // they show, in the trace's own colour, below the legend's line.
        const int x0 = int(probe.XOfTime(0.95)), x1 = int(probe.XOfTime(0.98));
        ASSERT_GT(x1, x0);
        EXPECT_GT(picture.Count(kBlue, {x0, 0, x1, picture.height}), x1 - x0)
            << "every column of the ramp's end drawn";
    });
}

TEST(PlotLegend, ThePictureExportedNamesTheSameTracesAsThePlot) {
    EXPECT_EQ(pf::LegendText({"X speed", kBlue, 0, false, "\u00d70.01"}), "X speed \u00d70.01");
    EXPECT_EQ(pf::LegendText({"Y speed", kGreen, 0, false, ""}), "Y speed");
    WithPlot([](pf::Plot& plot) {
        TwoRows(plot);
        std::string bytes;
        ASSERT_TRUE(plot.RenderPng(bytes, "Motion Scope - Slot 1: X, Y", "notes"));
        const auto picture = pf::PlotProbe::DecodePng(bytes);
        ASSERT_TRUE(picture);
        ASSERT_GT(picture->height, kPlace.Height());
        ASSERT_GT(picture->width, kPlace.Width());
        // The plot is in the picture as drawn; every further pixel of a trace's colour is in
        // the legend below it.
        pf::PlotProbe probe(plot);
        const pf::PlotPicture drawn = probe.Snapshot();
        for (const pf::Color c : {kBlue, kGreen}) {
            EXPECT_GT(picture->Count(c), drawn.Count(c) + 10);
        }
        EXPECT_FALSE(pf::PlotProbe::DecodePng("not a picture"));
    });
}

TEST(PlotMarkers, AMarkerIsALineAtItsTimeAndOnlyInView) {
    WithPlot([](pf::Plot& plot) {
        plot.SetRows({{"Position", "pulses", false, 1, true}});
        plot.SetTimeView(0, 2);
        plot.SetMarkers({{0.5, "X cmd end", kOrange}, {5.0, "X INP", kGreen}});
        pf::PlotProbe probe(plot);
        const pf::PlotPicture picture = probe.Snapshot();
        const int x = int(std::floor(probe.XOfTime(0.5)));
        const int onLine = picture.Count(kOrange, {x, 0, x + 1, picture.height});
        EXPECT_GT(onLine, picture.height / 4) << "a dotted line down the rows";
        EXPECT_GT(picture.Count(kOrange, {x + 1, 0, picture.width, picture.height}), 10)
            << "its label beside it";
        EXPECT_EQ(picture.Count(kGreen), 0) << "a marker after the view is not drawn";

        plot.SetTimeView(4, 6);
        const pf::PlotPicture later = probe.Snapshot();
        EXPECT_EQ(later.Count(kOrange), 0);
        const int x5 = int(std::floor(probe.XOfTime(5.0)));
        EXPECT_GT(later.Count(kGreen, {x5, 0, x5 + 1, later.height}), later.height / 4);

        plot.SetMarkers({});
        EXPECT_EQ(probe.Snapshot().Count(kGreen), 0);
    });
}

TEST(PlotXy, AContourErrorProfileIsDrawnMagnifiedUnderItsPanel) {
    WithPlot([](pf::Plot& plot) {
        pf::PlotXyPanel panel;
        panel.title = "X / Y";
        for (int i = 0; i <= 360; ++i) {
            const double a = i * M_PI / 180;
            panel.path.push_back({50000 * std::cos(a), 50000 * std::sin(a)});
        }
        plot.SetXyPanels({panel});
        pf::PlotProbe probe(plot);
        constexpr pf::Color kError{170, 0, 120};
        const pf::PlotPicture plain = probe.Snapshot();
        EXPECT_EQ(plain.Count(kError, {0, 0, plain.width, plain.height}, 40), 0);

        // A 100-pulse error on a 50 000-pulse radius: a hair at true scale, the row's height here.
        for (int i = 0; i <= 360; ++i) {
            panel.profile.points.push_back({double(i), 100 * std::sin(i * M_PI / 90)});
        }
        panel.profile.title = "contour error: peak 100.0, RMS 70.7 pulses";
        plot.SetXyPanels({panel});
        const pf::PlotPicture shown = probe.Snapshot();
        const int split = shown.height * 64 / 100;
        EXPECT_EQ(shown.Count(kError, {0, 0, shown.width, split}, 40), 0) << "none in the panel";
        const pf::Rect row{0, split, shown.width, shown.height};
        ASSERT_GT(shown.Count(kError, row, 40), 200);
        // Magnified: the curve reaches from near the row's top to near its bottom.
        int highest = shown.height, lowest = 0;
        for (int y = split; y < shown.height; ++y) {
            if (shown.Count(kError, {0, y, shown.width, y + 1}, 40) > 0) {
                highest = std::min(highest, y);
                lowest = std::max(lowest, y);
            }
        }
        EXPECT_GT(lowest - highest, (shown.height - split) / 2);
    });
}

}  // namespace
}  // namespace pavo
