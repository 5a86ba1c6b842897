// Shaded buttons bound to a real dialog: binding, default-button flag, size, painting, focus.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "controls/ShadeButton.h"
#include "platform/Dialog.h"
#include "platform/DialogTemplate.h"
#include "platform/testing/VirtualTime.h"

namespace {

constexpr int kReturn = 1;  // the default push button
constexpr int kStop = 1001;
constexpr int kReset = 1002;
constexpr int kEdit = 1003;
constexpr pf::Color kBlue{55, 55, 255};

pf::ControlTemplate Button(int id, const char* text, int x, int y, uint32_t styles = 0) {
    pf::ControlTemplate c;
    c.kind = pf::ControlKind::Button;
    c.id = id;
    c.text = text;
    c.x = x;
    c.y = y;
    c.w = 70;
    c.h = 25;
    // Each button is a tab stop, so callers pass only the extra styles, such as Default for
    // "Return".
    c.styles = styles | pf::style::TabStop;
    return c;
}

pf::DialogTemplate Buttons() {
    pf::DialogTemplate t;
    t.caption = "Buttons";
    t.width = 240;
    t.height = 80;
    t.controls.push_back(Button(kReturn, "Return", 5, 5, pf::style::Default));
    t.controls.push_back(Button(kStop, "Stop", 80, 5));
    t.controls.push_back(Button(kReset, "&Reset", 155, 5));
    pf::ControlTemplate edit;
    edit.kind = pf::ControlKind::Edit;
    edit.id = kEdit;
    edit.x = 5;
    edit.y = 40;
    edit.w = 60;
    edit.h = 12;
    edit.styles = pf::style::TabStop;
    t.controls.push_back(edit);
    return t;
}

// Remembers every draw request the platform makes.
class WatchedButton : public pavo::ShadeButton {
public:
    // Filled before the call is passed on to ShadeButton, so a test sees the state the platform
    // handed over while the real painting still runs.
    std::vector<pf::DrawItemState> draws;
    void DrawItem(pf::DC& dc, const pf::DrawItemState& state) override {
        draws.push_back(state);
        ShadeButton::DrawItem(dc, state);
    }
};

// Binds three watched buttons to the template's controls in OnInitDialog, which runs inside
// DoModal ahead of the check given to Run. Tests therefore look at the buttons only from within
// that check.
class ButtonDialog : public pf::Dialog {
public:
    ButtonDialog() : Dialog(Buttons()) {}

    // Held by pointer so that a test can destroy a button while the dialog is still open, as the
    // last test does with `stop`.
    std::unique_ptr<WatchedButton> ret = std::make_unique<WatchedButton>();
    std::unique_ptr<WatchedButton> stop = std::make_unique<WatchedButton>();
    WatchedButton reset;
    // Both flags start at the value the test rejects, so an OnInitDialog that never ran would show
    // up as a failure.
    bool boundAll = false;
    bool boundMissing = true;

    // Runs `check` inside the open dialog and closes it.
    void Run(const std::function<void(ButtonDialog&)>& check) {
        // The action has to be queued before DoModal, which returns only once the dialog has
        // ended. A failed ASSERT inside `check` leaves only that lambda, so EndDialog is still
        // reached and the modal run cannot hang.
        pf::RunInNextModal([this, check](pf::Dialog&) {
            pf::ProcessEvents();
            check(*this);
            EndDialog(pf::IDCANCEL);
        });
        DoModal();
    }

protected:
    bool OnInitDialog() override {
        boundAll = ret->SubclassDlgItem(kReturn, *this) && stop->SubclassDlgItem(kStop, *this) &&
                   reset.SubclassDlgItem(kReset, *this);
        // The template has no control 4711, so this binding must be refused; the button itself
        // lives only until this function returns.
        pavo::ShadeButton stray;
        boundMissing = stray.SubclassDlgItem(4711, *this);
        for (pavo::ShadeButton* b : {static_cast<pavo::ShadeButton*>(ret.get()),
                                     static_cast<pavo::ShadeButton*>(stop.get()),
                                     static_cast<pavo::ShadeButton*>(&reset)}) {
            b->SetShade(4, 8, 20, 5, kBlue);
        }
        stop->SetIcon(145, 32, 32);
        return true;
    }
};

}  // namespace

TEST(ShadeButtonInDialog, BindingReadsTheDefaultStyleAndFollowsStyleChanges) {
    ButtonDialog dlg;
    dlg.Run([](ButtonDialog& d) {
        EXPECT_TRUE(d.boundAll);
        EXPECT_FALSE(d.boundMissing) << "no control 4711";
        EXPECT_TRUE(d.ret->IsDefault());
        EXPECT_FALSE(d.stop->IsDefault());
        // Style changes made through the dialog must reach the bound buttons without binding them
        // again.
        d.SetDefaultButton(kStop, true);
        d.SetDefaultButton(kReturn, false);
        EXPECT_TRUE(d.stop->IsDefault());
        EXPECT_FALSE(d.ret->IsDefault());
    });
}

TEST(ShadeButtonInDialog, BackgroundHasTheButtonsPixelSizeAndIsPaintedOnShow) {
    ButtonDialog dlg;
    dlg.Run([](ButtonDialog& d) {
        const pf::Rect r = d.GetItemRect(kStop);
        ASSERT_GT(r.Width(), 0);
        EXPECT_EQ(d.stop->NormalBitmap().Width(), r.Width());
        EXPECT_EQ(d.stop->NormalBitmap().Height(), r.Height());
        EXPECT_EQ(d.stop->MainIcon().Resource(), 145);

        // Drops the draws recorded when the window was shown, so that what is examined next comes
        // after this point. ProcessEvents gives the requested repaint its chance to run before the
        // list is read.
        d.stop->draws.clear();
        d.InvalidateItem(kStop);
        pf::ProcessEvents();
        // An ASSERT rather than an EXPECT, because back() on an empty vector is undefined.
        ASSERT_FALSE(d.stop->draws.empty()) << "the platform paints through the button";
        const pf::DrawItemState& s = d.stop->draws.back();
        // The draw rectangle is in the button's own coordinates and starts at 0,0, whereas `r`
        // gives its place in the dialog; only the sizes can be compared.
        EXPECT_EQ(s.rect, (pf::Rect{0, 0, r.Width(), r.Height()}));
        EXPECT_FALSE(s.selected);

        d.EnableItem(kReset, false);
        d.reset.draws.clear();
        d.InvalidateItem(kReset);
        pf::ProcessEvents();
        ASSERT_FALSE(d.reset.draws.empty());
        EXPECT_TRUE(d.reset.draws.back().disabled);

        const auto png = std::filesystem::temp_directory_path() / "pavo-shade-buttons.png";
        EXPECT_TRUE(d.SaveScreenshot(png));
        std::filesystem::remove(png);
    });
}

TEST(ShadeButtonInDialog, DisablingTheFocusedButtonHandsTheFocusToNoOtherButton) {
    ButtonDialog dlg;
    dlg.Run([](ButtonDialog& d) {
        d.SetFocusItem(kStop);
        ASSERT_EQ(d.GetFocusItem(), kStop);
        d.EnableItem(kStop, false);
        EXPECT_EQ(d.GetFocusItem(), pf::kNoId) << "a key pressed next presses no button";

        // The counterpart: with the focus in the edit field, disabling a button must leave it
        // there.
        d.SetFocusItem(kEdit);
        d.EnableItem(kReset, false);
        EXPECT_EQ(d.GetFocusItem(), kEdit) << "a button without the focus takes nothing away";
    });
}

TEST(ShadeButtonInDialog, AButtonGoneBeforeItsWindowIsNoLongerCalled) {
    ButtonDialog dlg;
    dlg.Run([](ButtonDialog& d) {
        // Destroys the button object while its control stays in the dialog. The repaint and the
        // style change that follow would both reach the button if it were still bound.
        d.stop.reset();
        d.InvalidateItem(kStop);
        pf::ProcessEvents();  // would paint through a dead button
        d.SetDefaultButton(kStop, true);
        // Asks the dialog, not the button, so the default flag can still be read after the button
        // is gone.
        EXPECT_TRUE(d.IsDefaultButton(kStop));
    });
}
