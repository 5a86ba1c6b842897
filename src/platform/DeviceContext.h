#pragma once

#include <cstdint>
#include <string_view>

#include "platform/Geometry.h"

namespace pf {

class Icon;

enum class SysColor { BtnFace, BtnShadow, BtnHighlight, BtnText, GrayText, Window, WindowText };
Color GetSysColor(SysColor which);

// DrawText flags, as the classic ones.
namespace dt {
constexpr uint32_t Center = 1u << 0;
constexpr uint32_t VCenter = 1u << 1;
constexpr uint32_t WordBreak = 1u << 2;
constexpr uint32_t SingleLine = 1u << 3;
constexpr uint32_t NoPrefix = 1u << 4;  // '&' is shown as it stands
}  // namespace dt

// A device context for one paint of an owner-drawn control. Coordinates are the control's.
class DC {
public:
    virtual ~DC() = default;
    virtual void FillSolidRect(const Rect& r, Color c) = 0;
    // 3-D frame: `topLeft` on the top and left edges, `bottomRight` on the others.
    virtual void Draw3dRect(const Rect& r, Color topLeft, Color bottomRight) = 0;
    virtual void FrameRect(const Rect& r, Color c) = 0;  // 1-pixel frame
    // Size of `text` laid out in `area` with `flags`; returns the rectangle it occupies
    // (left and top of `area`).
    virtual Rect MeasureText(std::string_view text, const Rect& area, uint32_t flags) = 0;
    virtual void DrawText(std::string_view text, const Rect& area, Color c, uint32_t flags) = 0;
    virtual void DrawIcon(int x, int y, const Icon& icon) = 0;  // natural size
    virtual void DrawFocusRect(const Rect& r) = 0;              // dotted
    // Copies a device-independent bitmap unscaled to (x, y): `info` is the 40-byte header
    // followed by the palette, `bits` the bottom-up rows padded to 4 bytes.
    virtual void DrawDib(int x, int y, const uint8_t* info, const uint8_t* bits) = 0;
    virtual void SetTransparentBackground() = 0;
};

// One owner-draw request.
struct DrawItemState {
    Rect rect;  // the whole control
    bool selected = false;
    bool focus = false;
    bool disabled = false;
};

// Paints an owner-drawn push button and hears about its state changes.
class OwnerDraw {
public:
    virtual ~OwnerDraw() = default;
    virtual void DrawItem(DC& dc, const DrawItemState& state) = 0;
    virtual void OnEnable(bool /*enabled*/) {}
    virtual void OnDefaultChanged(bool /*isDefault*/) {}
};

}  // namespace pf
