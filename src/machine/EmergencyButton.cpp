/*
 * Paints the emergency button from its engaged flag and the control's state; SetEngaged requests
 * no repaint, so the owner must invalidate the control afterwards.
 */
#include "machine/EmergencyButton.h"

namespace pavo {

namespace {

constexpr pf::Color kRed{204, 0, 0}, kDarkRed{120, 0, 0}, kLight{255, 120, 120}, kShadow{60, 0, 0},
    kWhite{255, 255, 255}, kGrey{150, 150, 150};

}  // namespace

void EmergencyButton::DrawItem(pf::DC& dc, const pf::DrawItemState& state) {
    const pf::Rect r = state.rect;
    const bool down = engaged_ || state.selected;
    // Disabled wins over engaged for the colour only: a disabled, engaged button is grey but keeps
    // the sunk frame and longer caption.
    dc.FillSolidRect(r, state.disabled ? kGrey : (engaged_ ? kDarkRed : kRed));
    // Raised while released, sunk while engaged or pressed.
    dc.Draw3dRect(r, down ? kShadow : kLight, down ? kLight : kShadow);
    dc.Draw3dRect(r.Deflate(1), down ? kShadow : kLight, down ? kLight : kShadow);
    dc.SetTransparentBackground();
    const std::string text = engaged_ ? caption_ + "\nengaged: click to release" : caption_;
    dc.DrawText(text, r.Deflate(4), kWhite, pf::dt::Center | pf::dt::VCenter | pf::dt::WordBreak);
    if (state.focus) {
        dc.DrawFocusRect(r.Deflate(4));
    }
}

}  // namespace pavo
