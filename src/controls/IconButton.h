#pragma once

#include <cstddef>
#include <string>

#include "platform/DeviceContext.h"
#include "platform/Dialog.h"
#include "platform/Icon.h"

namespace pavo {

// An owner-drawn push button with up to three icons, a 3-D border and a centred caption.
class IconButton : public pf::OwnerDraw {
public:
    // Longest caption drawn, in bytes.
    static constexpr std::size_t kMaxCaption = 256;
    // Gap between the item rectangle's left edge and the icon, and between icon and caption.
    static constexpr int kIconGap = 3;

    IconButton();
    ~IconButton() override;
    IconButton(const IconButton&) = delete;
    IconButton& operator=(const IconButton&) = delete;

    // Binds the button to control `id` of `parent` and makes it owner-drawn. False when the
    // dialog has no such control.
    bool SubclassDlgItem(int id, pf::Dialog& parent);
    // Replaces the icons (0 as a resource: none) and repaints.
    void SetIcon(int icon1, int width1, int height1, int icon2 = 0, int width2 = 0, int height2 = 0,
                 int icon3 = 0, int width3 = 0, int height3 = 0);

    int ControlId() const { return id_; }
    pf::Dialog* Parent() const { return parent_; }
    const pf::Icon& MainIcon() const { return icons_[0]; }
    const pf::Icon& NormalIcon() const { return icons_[1]; }
    const pf::Icon& DisabledIcon() const { return icons_[2]; }
    bool IsDefault() const { return isDefault_; }

    void DrawItem(pf::DC& dc, const pf::DrawItemState& state) override;
    void OnEnable(bool enabled) override;
    void OnDefaultChanged(bool isDefault) override;

protected:
    virtual void DrawBorder(pf::DC& dc, const pf::Rect& rect);
    virtual void DrawBackground(pf::DC& dc, const pf::Rect& rect);

    // The whole control of the draw request in progress.
    const pf::Rect& ItemRect() const { return itemRect_; }
    // The control's caption as the dialog holds it (empty when unbound).
    virtual std::string Caption() const;

    bool pressed_ = false;
    bool focused_ = false;
    bool disabled_ = false;
    bool isDefault_ = false;

private:
    enum ColorSlot { kBackPressed, kTextPressed, kBackNormal, kTextNormal, kBackFocus, kTextFocus };

    const pf::Icon* PickIcon() const;
    // Draws the icon and returns the area left for the caption.
    pf::Rect DrawIconPart(pf::DC& dc, const pf::Rect& rect, bool hasCaption);
    void DrawCaption(pf::DC& dc, const std::string& caption, pf::Rect area);

    pf::Dialog* parent_ = nullptr;
    int id_ = pf::kNoId;
    pf::Rect itemRect_;
    pf::Color colors_[6];
    pf::Icon icons_[3];  // main, normal-state, disabled
};

}  // namespace pavo
