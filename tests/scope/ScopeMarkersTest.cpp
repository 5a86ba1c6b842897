// What the scope marks on a captured move: where each axis ended its command, reached INP and
// settled, and in the XY view how far the path strayed from its arc.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "ScopeOpenFixture.h"
#include "platform/testing/Robot.h"
#include "scope/ContourError.h"
#include "scope/XyPath.h"

namespace pavo {
namespace {

using ::testing::HasSubstr;

using ScopeMarkersTest = ScopeOpenTest;

TEST_F(ScopeMarkersTest, ACapturedMoveIsMarkedWhereEachAxisEndedItsCommandReachedInpAndSettled) {
    WithScope({1, 2, 0}, false, [&](ScopeWindow& scope) {
        for (uint16_t axis : {1, 2}) {
            // The servo has to be on for the encoder to follow the command with a lag, which is
            // what puts INP and the band after the command's end.
            ASSERT_EQ(0, sim.Driver().kv4mx_servo_on(kSlot, axis, 1, 0));
            ASSERT_EQ(0, sim.Driver().kv4mx_sim_set_servo(kSlot, axis, 20000, 10));
        }
        EXPECT_TRUE(scope.GetPlot().Markers().empty()) << "nothing to mark while rolling";
        pf::Robot::Click(scope, ScopeWindow::IDC_CAPTURE);
        // Time passes between arming and moving, so the axes are at rest before DRV rises and
        // starts the capture.
        clock.Advance(50);
        // The two moves differ in speed, length and direction, so a marker put on the wrong axis
        // would show as a wrong time.
        ASSERT_EQ(0, sim.Driver().kv4mx_t_move(kSlot, 1, 1000, 20000, 100000, 100000, 5000, 0));
        ASSERT_EQ(0, sim.Driver().kv4mx_t_move(kSlot, 2, 1000, 10000, 100000, 100000, -2000, 0));
        UntilFrozen(scope);
        ASSERT_TRUE(scope.Frozen());

        std::map<std::string, double> marked;
        for (const pf::PlotMarker& m : scope.GetPlot().Markers())
            marked[m.label] = m.t;
        for (size_t axis : {0u, 1u}) {
            const std::string letter = axis == 0 ? "X" : "Y";
            SCOPED_TRACE(letter);
            ASSERT_TRUE(scope.Settled()[axis]);
            const Settling& s = *scope.Settled()[axis];
            // Checked before use, since the optional times are dereferenced below.
            ASSERT_TRUE(s.valid && s.inpS && s.bandS)
                << "a lagging servo settles after its command";
            // The command's end is kept in microseconds, while markers are in seconds and inpS and
            // bandS count from that end. An end at 1 250 000 with a bandS of 0.05 puts the marker
            // at 1.3 s.
            const double end = s.commandEndUs / 1e6;
            // The count is taken before the first lookup, because operator[] on a map inserts a
            // missing label with the value 0.
            ASSERT_EQ(marked.count(letter + " cmd end"), 1u);
            EXPECT_DOUBLE_EQ(marked[letter + " cmd end"], end);
            EXPECT_DOUBLE_EQ(marked[letter + " INP"], end + *s.inpS);
            EXPECT_DOUBLE_EQ(marked[letter + " in band"], end + *s.bandS);
            EXPECT_GT(marked[letter + " in band"], end);
        }
        // Three labels for each of two axes make 6, so a marker with any other label would raise
        // the count.
        EXPECT_EQ(marked.size(), 6u);
        // Inside the capture's time, where the plot shows them.
        const pf::Plot& plot = scope.GetPlot();
        for (const pf::PlotMarker& m : plot.Markers()) {
            EXPECT_GE(m.t, plot.ViewStart());
            EXPECT_LE(m.t, plot.ViewEnd());
        }
        // A wider band is reached sooner: its marker moves with it.
        pf::Robot::ClearEdit(scope, ScopeWindow::IDC_BAND);
        // The field is cleared first so that the digits do not join the old text. The frozen
        // samples are measured again with the new band, without another capture, and `plot` is a
        // reference, so it shows the new markers.
        pf::Robot::Type(scope, ScopeWindow::IDC_BAND, "1000");
        for (const pf::PlotMarker& m : plot.Markers()) {
            if (m.label == "X in band") {
                EXPECT_LT(m.t, marked["X in band"]);
            }
        }

        pf::Robot::Click(scope, ScopeWindow::IDC_PAUSE);  // Run: the next move
        EXPECT_TRUE(scope.GetPlot().Markers().empty());
    });
}

TEST_F(ScopeMarkersTest, TheXyViewDrawsTheContourErrorOfALaggingArcUnderItsPanel) {
    WithScope({1, 2, 0}, true, [&](ScopeWindow& scope) {
        // A 50 ms lag on both axes: on a circle of radius R at angular speed w the encoders
        // run inside it by R (1 - 1 / sqrt(1 + (w T)^2)), 154 pulses at R = 20 000, V = 50 000.
        for (uint16_t axis : {1, 2}) {
            ASSERT_EQ(0, sim.Driver().kv4mx_servo_on(kSlot, axis, 1, 0));
            ASSERT_EQ(0, sim.Driver().kv4mx_sim_set_servo(kSlot, axis, 50000, 10));
        }
        CaptureArc(scope);
        // The assertions in CaptureArc return from that function alone, so a failed capture has to
        // be caught here before its results are read.
        if (HasFatalFailure())
            return;
        pf::Robot::Click(scope, ScopeWindow::IDC_XY);
        const pf::Plot& plot = scope.GetPlot();
        // Two axes form a single pair and so a single panel, the one read by index below.
        ASSERT_EQ(plot.XyPanels().size(), 1u);
        const pf::PlotXyPanel::Profile& profile = plot.XyPanels()[0].profile;
        ASSERT_GT(profile.points.size(), 50u);

        // The path is built again from the captured stretch of the same buffer, with 0 and 1 as
        // the indexes of X and Y, so the drawn profile is held against a separate calculation.
        const XyPath path = XyPath::Build(scope.Buffer(), scope.Trigger().StartSeq(),
                                          scope.Trigger().EndSeq(), 0, 1);
        const ContourError error = ContourError::Of(path);
        ASSERT_TRUE(error.valid && error.arc && error.ofEncoders);
        // `lowest` starts at 0 and only goes down, so it equals -peak just when the largest
        // deviation is a negative one, inside the arc.
        double peak = 0, lowest = 0;
        for (const auto& p : profile.points) {
            peak = std::max(peak, std::abs(p.y));
            lowest = std::min(lowest, p.y);
        }
        EXPECT_DOUBLE_EQ(peak, error.peak) << "the row draws what the readout measures";
        EXPECT_DOUBLE_EQ(lowest, -peak) << "a lag pulls the tool inside the arc";
        // w = 50 000 / 20 000 = 2.5 rad/s and w T = 2.5 * 0.05 = 0.125, so the error is 20 000 *
        // (1 - 1 / 1.00778), about 154. Peaks from 129 to 179 pass.
        EXPECT_NEAR(error.peak, 154, 25);
        // The arc is a half circle, so the last point lies at 180 degrees.
        EXPECT_NEAR(profile.points.back().x, 180, 2) << "against the degrees turned";
        EXPECT_EQ(profile.along, "degrees turned");
        char peakText[32];
        // One decimal, as in the texts: the same number must stand in the panel's title and in the
        // readout.
        std::snprintf(peakText, sizeof peakText, "peak %.1f", error.peak);
        EXPECT_THAT(profile.title, HasSubstr(peakText));
        EXPECT_THAT(scope.GetItemText(ScopeWindow::IDC_READOUT), HasSubstr(peakText));
    });
}

}  // namespace
}  // namespace pavo
