#pragma once

// Private to the platform: a device context over a QPainter.
#include <QPainter>

#include "platform/DeviceContext.h"

namespace pf {

class PainterDC : public DC {
public:
    explicit PainterDC(QPainter& painter) : painter_(painter) {}

    void FillSolidRect(const Rect& r, Color c) override;
    void Draw3dRect(const Rect& r, Color topLeft, Color bottomRight) override;
    void FrameRect(const Rect& r, Color c) override;
    Rect MeasureText(std::string_view text, const Rect& area, uint32_t flags) override;
    void DrawText(std::string_view text, const Rect& area, Color c, uint32_t flags) override;
    void DrawIcon(int x, int y, const Icon& icon) override;
    void DrawFocusRect(const Rect& r) override;
    void DrawDib(int x, int y, const uint8_t* info, const uint8_t* bits) override;
    void SetTransparentBackground() override { transparent_ = true; }

    // The image a device-independent bitmap describes; null when the header is not one this
    // platform draws.
    static QImage DibToImage(const uint8_t* info, const uint8_t* bits);

    // Pixels a text keeps clear on its left and right within the area it is given: a button's
    // caption stays off its 3-D border and leaves room for its embossed shadow.
    static constexpr int kTextClear = 2;

private:
    // The painter's font, or, for a text too wide for `area` in it, the same face narrowed
    // until the text fits (never below kNarrowest per cent of its width).
    QFont FittingFont(const QString& text, const QRect& area, int flags) const;
    static constexpr int kNarrowest = 70;

    QPainter& painter_;
    bool transparent_ = false;
};

}  // namespace pf
