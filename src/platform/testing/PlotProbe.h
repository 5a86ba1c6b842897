#pragma once

#include <memory>

class QImage;

namespace pf {

class Plot;

// Acts on a plot as the user does through its widget (wheel and drag, clicks, the right click
// that clears the cursors), and draws it off the screen for timing the drawing.
class PlotProbe {
public:
    explicit PlotProbe(Plot& plot);
    ~PlotProbe();
    PlotProbe(const PlotProbe&) = delete;
    PlotProbe& operator=(const PlotProbe&) = delete;

    void View(double t0, double t1);
    void Click(double t);
    void ClearCursors();
    // Draws the picture at once into an image of the control's size, as a repaint draws it on
    // the screen; nothing while the plot has no control. `anew` forgets the picture kept from
    // the last paint, so everything is drawn as at the first.
    void DrawOffscreen(bool anew = false);

private:
    Plot& plot_;
    std::unique_ptr<QImage> image_;
};

}  // namespace pf
