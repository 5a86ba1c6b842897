#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Geometry.h"

class QImage;

namespace pf {

class Plot;

// A picture's pixels, for finding what was drawn where.
struct PlotPicture {
    int width = 0, height = 0;
    std::vector<Color> pixels;  // row by row

    Color At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    // Pixels within `area` (cut to the picture) of `c`, each of red, green and blue at most
    // `tolerance` off (smoothed edges mix a line's colour with what is under it).
    int Count(Color c, Rect area, int tolerance = 0) const;
    int Count(Color c) const { return Count(c, {0, 0, width, height}); }
};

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
    // The picture DrawOffscreen makes; empty while the plot has no control.
    PlotPicture Snapshot();
    // Where time `t` falls across the control, in pixels.
    double XOfTime(double t) const;
    // The pixels of PNG file bytes; nothing for bytes that are no picture.
    static std::optional<PlotPicture> DecodePng(const std::string& bytes);

private:
    Plot& plot_;
    std::unique_ptr<QImage> image_;
};

}  // namespace pf
