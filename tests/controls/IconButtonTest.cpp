// The drawing steps of the owner-drawn buttons, painted into a recording device context.
#include <gtest/gtest.h>

#include <string>

#include "RasterDc.h"
#include "controls/IconButton.h"
#include "controls/ShadeButton.h"
#include "platform/Random.h"

namespace {

using Op = RasterDc::Op;

const pf::Color kBlack{0, 0, 0};
// Right and bottom are exclusive, so the last pixel is (99, 39). The expected positions in the
// tests below are worked out from this 100 x 40 size.
const pf::Rect kWhole{0, 0, 100, 40};

// This and the next three helpers ask the platform for the colour at the time of the call, so the
// expectations do not depend on fixed colour values.
pf::Color Light() {
    return pf::GetSysColor(pf::SysColor::BtnHighlight);
}
pf::Color Shadow() {
    return pf::GetSysColor(pf::SysColor::BtnShadow);
}
pf::Color Face() {
    return pf::GetSysColor(pf::SysColor::BtnFace);
}
pf::Color Text() {
    return pf::GetSysColor(pf::SysColor::BtnText);
}

// The rectangle matches the size of the context that Paint creates; the two have to change
// together.
pf::DrawItemState State(bool selected, bool focus = false, bool disabled = false) {
    pf::DrawItemState s;
    s.rect = kWhole;
    s.selected = selected;
    s.focus = focus;
    s.disabled = disabled;
    return s;
}

// A button with a caption of its own, so no dialog is needed.
template <typename Base>
class Captioned : public Base {
public:
    explicit Captioned(std::string caption = {}) : caption_(std::move(caption)) {}
    void SetCaption(std::string caption) { caption_ = std::move(caption); }
    using Base::ItemRect;

protected:
    // Painting takes its text from this override, so a button can be drawn without a window behind
    // it.
    std::string Caption() const override { return caption_; }

private:
    std::string caption_;
};

using TestButton = Captioned<pavo::IconButton>;

// Makes ShadeSized callable from the tests, so that the background bitmap can be built for a given
// size without a real control.
class TestShade : public Captioned<pavo::ShadeButton> {
public:
    using Captioned::Captioned;
    using ShadeButton::ShadeSized;
};

// Each painting gets a fresh context, so the recorded calls and pixels belong to that one DrawItem
// and counts start from zero.
RasterDc Paint(pavo::IconButton& button, const pf::DrawItemState& state) {
    RasterDc dc(kWhole.Width(), kWhole.Height());
    button.DrawItem(dc, state);
    return dc;
}

}  // namespace

// In the cases below, blackFrame is true exactly when focus or isDefault is; being pressed does
// not bring the frame.
struct FrameCase {
    bool selected, focus, isDefault;
    bool blackFrame;
};

class IconButtonFrames : public testing::TestWithParam<FrameCase> {};

TEST_P(IconButtonFrames, BlackFrameFocusRectAndBorderFollowTheState) {
    const FrameCase c = GetParam();
    TestButton button;
    button.OnDefaultChanged(c.isDefault);
    RasterDc dc = Paint(button, State(c.selected, c.focus));

    ASSERT_FALSE(dc.Calls().empty());
    // Transparent text mode has to be set before a caption is drawn, so that the text does not
    // paint its own box over the background.
    EXPECT_EQ(dc.Calls().front().op, Op::Transparent);
    // The black frame takes one pixel on each side, so fill and border move in from 0,0,100,40 to
    // 1,1,99,39. If they did not, they would paint over the frame.
    const pf::Rect inner = c.blackFrame ? kWhole.Deflate(1) : kWhole;
    if (c.blackFrame) {
        ASSERT_EQ(dc.Count(Op::Frame), 1);
        EXPECT_EQ(dc.First(Op::Frame)->rect, kWhole);
        EXPECT_EQ(dc.First(Op::Frame)->color, kBlack);
        EXPECT_EQ(dc.At(0, 0), kBlack);
    } else {
        EXPECT_EQ(dc.Count(Op::Frame), 0);
    }
    ASSERT_EQ(dc.Count(Op::Fill), 1);
    EXPECT_EQ(dc.First(Op::Fill)->rect, inner);
    EXPECT_EQ(dc.First(Op::Fill)->color, Face());
    ASSERT_EQ(dc.Count(Op::Frame3d), 1);
    EXPECT_EQ(dc.First(Op::Frame3d)->rect, inner);
    // The first colour is for the top and left edges, the second for the bottom and right.
    // Swapping them turns a raised button into a sunken one.
    EXPECT_EQ(dc.First(Op::Frame3d)->color, c.selected ? Shadow() : Light());
    EXPECT_EQ(dc.First(Op::Frame3d)->color2, c.selected ? Light() : Shadow());
    if (c.focus) {
        ASSERT_EQ(dc.Count(Op::Focus), 1);
        // Focus always comes with the black frame, so inner is 1,1,99,39 here and the focus
        // rectangle is 4,4,96,36.
        EXPECT_EQ(dc.First(Op::Focus)->rect, inner.Deflate(3));
    } else {
        EXPECT_EQ(dc.Count(Op::Focus), 0);
    }
}

// Focus and default are each tried alone; the last row combines them with pressing and still
// expects a single black frame.
INSTANTIATE_TEST_SUITE_P(States, IconButtonFrames,
                         testing::Values(FrameCase{false, false, false, false},
                                         FrameCase{true, false, false, false},
                                         FrameCase{false, true, false, true},
                                         FrameCase{false, false, true, true},
                                         FrameCase{true, true, true, true}));

TEST(IconButton, CaptionWithoutIconIsCentredInTheWholeButton) {
    TestButton button("Stop");  // 24 x 10 in the test context
    RasterDc dc = Paint(button, State(false));
    ASSERT_EQ(dc.Count(Op::Text), 1);
    const auto* text = dc.First(Op::Text);
    EXPECT_EQ(text->text, "Stop");
    // Centred both ways: (100 - 24) / 2 = 38 from the left and (40 - 10) / 2 = 15 from the top.
    EXPECT_EQ(text->rect, (pf::Rect{38, 15, 62, 25}));
    EXPECT_EQ(text->color, Text());
    EXPECT_EQ(text->flags & pf::dt::NoPrefix, 0u) << "'&' marks the mnemonic";
    EXPECT_EQ(dc.Count(Op::Icon), 0);
}

TEST(IconButton, IconSitsLeftAndTheCaptionIsCentredInTheRest) {
    TestButton button("&Save");  // "Save" shows 24 pixels wide
    button.SetIcon(140, 32, 32);
    ASSERT_TRUE(button.MainIcon().IsValid());
    RasterDc dc = Paint(button, State(false));
    ASSERT_EQ(dc.Count(Op::Icon), 1);
    // The icon starts 3 pixels from the left and is centred vertically: (40 - 32) / 2 = 4. Another
    // 3 pixels follow it, so the caption area starts at 3 + 32 + 3 = 38.
    EXPECT_EQ(dc.First(Op::Icon)->rect, (pf::Rect{3, 4, 35, 36}));
    // caption area 38..100: (62 - 24) / 2 = 19
    EXPECT_EQ(dc.First(Op::Text)->rect, (pf::Rect{57, 15, 81, 25}));

    TestButton bare;
    bare.SetIcon(140, 32, 32);
    RasterDc alone = Paint(bare, State(false));
    // Without a caption the icon is centred across the full width: (100 - 32) / 2 = 34.
    EXPECT_EQ(alone.First(Op::Icon)->rect, (pf::Rect{34, 4, 66, 36})) << "centred without text";
    EXPECT_EQ(alone.Count(Op::Text), 0);
}

TEST(IconButton, PressingMovesIconAndCaptionByOnePixel) {
    TestButton button("Stop");
    button.SetIcon(145, 32, 32);
    RasterDc up = Paint(button, State(false));
    RasterDc down = Paint(button, State(true));
    EXPECT_EQ(down.First(Op::Icon)->rect, up.First(Op::Icon)->rect.Offset(1, 1));
    EXPECT_EQ(down.First(Op::Text)->rect, up.First(Op::Text)->rect.Offset(1, 1));
    EXPECT_EQ(down.First(Op::Fill)->rect, up.First(Op::Fill)->rect) << "background stays";
}

// The disabled icon is used only when the button is disabled and has one, the normal icon only
// when the button is neither pressed nor disabled. Otherwise the main icon is drawn.
struct IconPick {
    bool selected, disabled;
    bool withNormal, withDisabled;
    int drawn;  // resource of the icon drawn
};

class IconButtonPicks : public testing::TestWithParam<IconPick> {};

TEST_P(IconButtonPicks, TheStateChoosesTheIcon) {
    const IconPick c = GetParam();
    TestButton button("Go");
    // The arguments are three groups of resource, width and height for the main, normal and
    // disabled icon. Resource 0 leaves that icon out.
    button.SetIcon(138, 32, 32, c.withNormal ? 135 : 0, 32, 32, c.withDisabled ? 140 : 0, 32, 32);
    RasterDc dc = Paint(button, State(c.selected, false, c.disabled));
    ASSERT_EQ(dc.Count(Op::Icon), 1);
    EXPECT_EQ(dc.First(Op::Icon)->iconResource, c.drawn);
}

// The fourth row shows that a disabled button without a disabled icon falls back to the main icon,
// 138, and not to the normal one, 135.
INSTANTIATE_TEST_SUITE_P(States, IconButtonPicks,
                         testing::Values(IconPick{false, false, true, true, 135},
                                         IconPick{true, false, true, true, 138},
                                         IconPick{false, true, true, true, 140},
                                         IconPick{false, true, true, false, 138},
                                         IconPick{false, false, false, true, 138},
                                         IconPick{true, true, false, false, 138}));

TEST(IconButton, SetIconReplacesEveryIconAndZeroMeansNone) {
    TestButton button;
    button.SetIcon(142, 32, 32, 135, 16, 16, 140, 32, 32);
    EXPECT_EQ(button.MainIcon().Resource(), 142);
    EXPECT_EQ(button.NormalIcon().Width(), 16);
    // The two groups left out count as "none", so the normal and disabled icons of the earlier
    // call must not survive.
    button.SetIcon(144, 32, 32);
    EXPECT_EQ(button.MainIcon().Resource(), 144);
    EXPECT_FALSE(button.NormalIcon().IsValid());
    EXPECT_FALSE(button.DisabledIcon().IsValid());
    button.SetIcon(0, 0, 0);
    EXPECT_FALSE(button.MainIcon().IsValid());
    RasterDc dc = Paint(button, State(false));
    EXPECT_EQ(dc.Count(Op::Icon), 0);
}

TEST(IconButton, DisabledCaptionIsEmbossed) {
    TestButton button("Reset");
    RasterDc dc = Paint(button, State(false, false, true));
    // The order matters: the light copy goes first, so that the dark one lies on top where they
    // overlap.
    const auto texts = dc.All(Op::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->color, Light());
    EXPECT_EQ(texts[1]->color, Shadow());
    EXPECT_EQ(texts[0]->rect, texts[1]->rect.Offset(1, 1));
    // the light copy shows below and right of the dark one
    const pf::Rect dark = texts[1]->rect;
    // Right and bottom are exclusive, so this pixel is just outside the dark text block but is the
    // last one of the light block, which sits one pixel further on. The test context paints text
    // as solid blocks, which makes such checks possible.
    EXPECT_EQ(dc.At(dark.right, dark.bottom), Light());
    EXPECT_EQ(dc.At(dark.left, dark.top), Shadow());
}

TEST(IconButton, LongCaptionsAreCutAt256Bytes) {
    TestButton button(std::string(300, 'x'));
    RasterDc dc = Paint(button, State(false));
    EXPECT_EQ(dc.First(Op::Text)->text.size(), pavo::IconButton::kMaxCaption);
}

TEST(ShadeButton, BackgroundIsTheBitmapFromTheButtonsCornerAndCoversTheBlackFrame) {
    TestShade button("Return");
    button.OnDefaultChanged(true);
    // The shading draws on the platform's random numbers, so the seed is set just before it to
    // give the same bitmap on every run.
    pf::SRand(1);
    button.ShadeSized(kWhole.Width(), kWhole.Height(), 4, 8, 5, {55, 55, 255});
    const pavo::IndexedBitmap& bmp = button.NormalBitmap();
    ASSERT_EQ(bmp.Width(), 100);
    ASSERT_EQ(bmp.Height(), 40);

    // Default and focus both ask for the black frame, and the bitmap then has to cover it, unlike
    // the plain fill of the base button, which stays inside.
    RasterDc dc = Paint(button, State(false, true));
    ASSERT_EQ(dc.Count(Op::Dib), 1);
    EXPECT_EQ(dc.First(Op::Dib)->rect, kWhole) << "whatever rectangle it was given";
    EXPECT_EQ(dc.Count(Op::Fill), 0);
    // Column 0 belongs to the black frame, so finding the bitmap's colour there proves that the
    // bitmap was painted later and from the button's own corner.
    EXPECT_EQ(dc.At(0, 20), bmp.PaletteEntry(bmp.PixelIndex(0, 20))) << "frame covered";
    EXPECT_EQ(dc.At(10, 20), bmp.PaletteEntry(bmp.PixelIndex(10, 20)));
    EXPECT_EQ(dc.At(1, 1), Light()) << "raised border inside the frame";
    EXPECT_EQ(dc.At(98, 38), Shadow());
}

TEST(ShadeButton, PressedMovesIconAndCaptionButNotTheBackground) {
    TestShade button("Stop");
    button.SetIcon(145, 32, 32);
    pf::SRand(1);
    button.ShadeSized(kWhole.Width(), kWhole.Height(), 4, 8, 5, {55, 55, 255});
    // Both paintings use the bitmap made by the one ShadeSized call, so their backgrounds can be
    // compared pixel by pixel.
    RasterDc up = Paint(button, State(false));
    RasterDc down = Paint(button, State(true));

    // icon block from (3, 4), caption block "Stop" from (57, 15) when up
    EXPECT_EQ(up.At(3, 4), RasterDc::kIconColor);
    EXPECT_NE(down.At(3, 4), RasterDc::kIconColor);
    EXPECT_EQ(down.At(4, 5), RasterDc::kIconColor);
    // The last pixel of the moved icon: 4 + 31 = 35 and 5 + 31 = 36.
    EXPECT_EQ(down.At(35, 36), RasterDc::kIconColor);
    EXPECT_EQ(up.At(57, 15), Text());
    EXPECT_NE(down.At(57, 15), Text());
    EXPECT_EQ(down.At(58, 16), Text());
    // These points avoid the border, the icon (up to column 35) and the caption (columns 57 to 81,
    // rows 15 to 25) in both states, so only background is compared.
    for (auto [x, y] : {std::pair{50, 5}, std::pair{90, 30}, std::pair{40, 20}}) {
        EXPECT_EQ(up.At(x, y), down.At(x, y)) << "background at " << x << "," << y;
    }
    // Neither focus nor default is set, so there is no black frame and the border lies on the
    // outermost pixels.
    EXPECT_EQ(up.At(0, 0), Light());
    EXPECT_EQ(down.At(0, 0), Shadow());
    EXPECT_EQ(down.At(99, 39), Light());
}

TEST(ShadeButton, UnshadedButtonFallsBackToThePlainFace) {
    TestShade button("Stop");
    // ShadeSized was never called, so there is no bitmap to copy and the base button's fill is
    // expected instead.
    RasterDc dc = Paint(button, State(false));
    EXPECT_EQ(dc.Count(Op::Dib), 0);
    ASSERT_EQ(dc.Count(Op::Fill), 1);
    // Row 5 lies above the caption, which starts at row 15, so the face colour shows here.
    EXPECT_EQ(dc.At(50, 5), Face());
}
