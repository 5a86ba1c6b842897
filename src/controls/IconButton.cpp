/*
 * Draws a push button on behalf of a dialog, which calls back through pf::OwnerDraw once
 * SubclassDlgItem() has bound the control. Each DrawItem() first copies the request's state into
 * members, and the helpers choose icon, colours and offsets from those. Painting goes from back to
 * front: frame, background, border, icon, caption, focus mark. The dialog is held by plain pointer
 * and is not owned.
 */
#include "controls/IconButton.h"

namespace pavo {

namespace {

constexpr pf::Color kBlack{0, 0, 0};
constexpr uint32_t kCaptionFlags = pf::dt::WordBreak | pf::dt::Center;

// At most `limit` bytes, never ending inside a UTF-8 sequence.
std::string Truncated(std::string text, std::size_t limit) {
    if (text.size() <= limit) {
        return text;
    }
    // The text is longer than the limit, so text[end] exists. Continuation bytes are stepped back
    // over: with a limit of 4, "abcé" (5 bytes) is cut to "abc", not inside the é.
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    text.resize(end);
    return text;
}

pf::Icon LoadIcon(int resource, int width, int height) {
    // Resource 0 gives an empty icon, which PickIcon() passes over.
    return resource == 0 ? pf::Icon() : pf::Icon::Load(resource, width, height);
}

}  // namespace

IconButton::IconButton() {
    const pf::Color face = pf::GetSysColor(pf::SysColor::BtnFace);
    const pf::Color text = pf::GetSysColor(pf::SysColor::BtnText);
    for (int slot : {kBackPressed, kBackNormal, kBackFocus}) {
        colors_[slot] = face;
    }
    for (int slot : {kTextPressed, kTextNormal, kTextFocus}) {
        colors_[slot] = text;
    }
}

IconButton::~IconButton() {
    // The dialog may outlive the button while its window is open: stop it calling us.
    if (parent_ != nullptr && parent_->IsWindowOpen()) {
        // The dialog object must still exist here. A button that is a member of its dialog meets
        // this, as members are destroyed before the base class.
        parent_->SetOwnerDraw(id_, nullptr);
    }
}

// An unknown id leaves the button unbound, as it was.
bool IconButton::SubclassDlgItem(int id, pf::Dialog& parent) {
    if (!parent.HasItem(id)) {
        return false;
    }
    parent_ = &parent;
    id_ = id;
    isDefault_ = parent.IsDefaultButton(id);
    parent.SetOwnerDraw(id, this);
    return true;
}

void IconButton::SetIcon(int icon1, int width1, int height1, int icon2, int width2, int height2,
                         int icon3, int width3, int height3) {
    // Assigning drops (and so destroys) the icons held so far.
    icons_[0] = LoadIcon(icon1, width1, height1);
    icons_[1] = LoadIcon(icon2, width2, height2);
    icons_[2] = LoadIcon(icon3, width3, height3);
    // Icons may be set before binding; there is then nothing to repaint.
    if (parent_ != nullptr) {
        parent_->InvalidateItem(id_);
    }
}

void IconButton::OnEnable(bool enabled) {
    // The dialog has already taken the focus from a button greyed out while it held it, and
    // hands it to no other: a key the technician presses next must not press a button they
    // did not pick (Return, in the middle of a move).
    disabled_ = !enabled;
}

void IconButton::OnDefaultChanged(bool isDefault) {
    // An unchanged state asks for no repaint.
    if (isDefault == isDefault_) {
        return;
    }
    isDefault_ = isDefault;
    if (parent_ != nullptr) {
        parent_->InvalidateItem(id_);
    }
}

void IconButton::DrawItem(pf::DC& dc, const pf::DrawItemState& state) {
    // Set before any drawing, because the helpers below read these members and not `state`.
    pressed_ = state.selected;
    focused_ = state.focus;
    disabled_ = state.disabled;
    itemRect_ = state.rect;
    dc.SetTransparentBackground();

    pf::Rect rect = state.rect;
    if (focused_ || isDefault_) {
        dc.FrameRect(rect, kBlack);
        // Shrinks by one pixel so that the background and border do not paint over the black
        // frame.
        rect = rect.Deflate(1);
    }
    DrawBackground(dc, rect);
    DrawBorder(dc, rect);

    const std::string caption = Truncated(Caption(), kMaxCaption);
    const pf::Rect captionArea = DrawIconPart(dc, rect, !caption.empty());
    if (!caption.empty()) {
        DrawCaption(dc, caption, captionArea);
    }
    if (focused_) {
        dc.DrawFocusRect(rect.Deflate(3));
    }
}

std::string IconButton::Caption() const {
    return parent_ != nullptr ? parent_->GetItemText(id_) : std::string();
}

// Disabled takes the third icon, neither disabled nor pressed the second, and each falls back to
// the first; pressed takes the first directly. Null when the icon picked is empty.
const pf::Icon* IconButton::PickIcon() const {
    const pf::Icon* pick = &icons_[0];
    if (disabled_) {
        if (icons_[2].IsValid()) {
            pick = &icons_[2];
        }
    } else if (!pressed_ && icons_[1].IsValid()) {
        pick = &icons_[1];
    }
    return pick->IsValid() ? pick : nullptr;
}

pf::Rect IconButton::DrawIconPart(pf::DC& dc, const pf::Rect& rect, bool hasCaption) {
    pf::Rect captionArea = rect;
    const pf::Icon* icon = PickIcon();
    if (icon == nullptr) {
        return captionArea;
    }
    int x = 0;
    // With a caption the icon goes to the left: for a left edge of 1 and a 32-pixel icon, it is
    // drawn at 4 and the caption area starts at 39. Without one it is centred.
    if (hasCaption) {
        x = rect.left + kIconGap;
        captionArea.left = x + icon->Width() + kIconGap;
    } else {
        x = rect.left + (rect.Width() - icon->Width()) / 2;
    }
    int y = rect.top + (rect.Height() - icon->Height()) / 2;
    // Only the icon moves here; DrawCaption() makes the same one-pixel shift for the text.
    if (pressed_) {
        ++x;
        ++y;
    }
    dc.DrawIcon(x, y, *icon);
    return captionArea;
}

void IconButton::DrawCaption(pf::DC& dc, const std::string& caption, pf::Rect area) {
    if (pressed_) {
        area = area.Offset(1, 1);
    }
    // The text block is measured first and then centred: 40 x 16 in an area of 60 x 40 is moved by
    // 10 and 12.
    const pf::Rect measured = dc.MeasureText(caption, area, kCaptionFlags);
    const pf::Rect text =
        pf::Rect{area.left, area.top, area.left + measured.Width(), area.top + measured.Height()}
            .Offset((area.Width() - measured.Width()) / 2, (area.Height() - measured.Height()) / 2);
    // The light copy, one pixel down and right, must be drawn first so the grey text lies on top
    // and looks engraved.
    if (disabled_) {
        dc.DrawText(caption, text.Offset(1, 1), pf::GetSysColor(pf::SysColor::BtnHighlight),
                    kCaptionFlags);
        dc.DrawText(caption, text, pf::GetSysColor(pf::SysColor::BtnShadow), kCaptionFlags);
    } else {
        dc.DrawText(caption, text, colors_[pressed_ ? kTextPressed : kTextNormal], kCaptionFlags);
    }
}

void IconButton::DrawBorder(pf::DC& dc, const pf::Rect& rect) {
    const pf::Color light = pf::GetSysColor(pf::SysColor::BtnHighlight);
    const pf::Color shadow = pf::GetSysColor(pf::SysColor::BtnShadow);
    // Swapping the two colours makes the button look sunken.
    if (pressed_) {
        dc.Draw3dRect(rect, shadow, light);
    } else {
        dc.Draw3dRect(rect, light, shadow);
    }
}

void IconButton::DrawBackground(pf::DC& dc, const pf::Rect& rect) {
    // Pressed takes precedence over focus.
    const int slot = pressed_ ? kBackPressed : (focused_ ? kBackFocus : kBackNormal);
    dc.FillSolidRect(rect, colors_[slot]);
}

}  // namespace pavo
