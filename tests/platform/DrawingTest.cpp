// Owner-drawn buttons and the device context they paint with.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "ModalRun.h"
#include "ProbeDialog.h"
#include "platform/DeviceContext.h"
#include "platform/Icon.h"
#include "platform/testing/ImageDC.h"
#include "platform/testing/VirtualTime.h"

namespace pavo {
namespace {

using ::testing::ElementsAre;
constexpr pf::Color kWhite{255, 255, 255};
constexpr pf::Color kRed{255, 0, 0};
constexpr pf::Color kBlue{0, 0, 255};

TEST(DeviceContext, FramesFollowTheClassicEdges) {
    pf::ImageDC image(10, 8);
    pf::DC& dc = image.Dc();
    // Rectangles are left, top, right, bottom, so this one covers columns 1 to 8 and rows 1 to 6.
    // The first colour goes to the top and left edges, the second to the bottom and right.
    dc.Draw3dRect({1, 1, 9, 7}, kRed, kBlue);
    EXPECT_EQ(image.Pixel(1, 1), kRed);
    EXPECT_EQ(image.Pixel(7, 1), kRed) << "top edge stops one short of the right";
    EXPECT_EQ(image.Pixel(8, 1), kBlue) << "the right edge owns the top-right corner";
    EXPECT_EQ(image.Pixel(1, 5), kRed);
    EXPECT_EQ(image.Pixel(1, 6), kBlue) << "the bottom edge owns the bottom-left corner";
    EXPECT_EQ(image.Pixel(8, 6), kBlue);
    EXPECT_EQ(image.Pixel(2, 2), kWhite) << "inside stays";
    EXPECT_EQ(image.Pixel(9, 7), kWhite) << "right and bottom are exclusive";

    dc.FrameRect({0, 0, 3, 3}, kBlue);
    EXPECT_EQ(image.Pixel(0, 0), kBlue);
    EXPECT_EQ(image.Pixel(2, 2), kBlue);

    // Fills columns 4 and 5 of rows 3 and 4; column 6 is the first one outside.
    dc.FillSolidRect({4, 3, 6, 5}, kRed);
    EXPECT_EQ(image.Pixel(4, 3), kRed);
    EXPECT_EQ(image.Pixel(5, 4), kRed);
    EXPECT_EQ(image.Pixel(6, 4), kWhite);
}

TEST(DeviceContext, TheFocusRectangleIsDotted) {
    pf::ImageDC image(8, 6);
    pf::DC& dc = image.Dc();
    // The checked border pixels are black where x + y is even and keep the background where it is
    // odd. The last check is inside the frame, which stays untouched.
    dc.DrawFocusRect({0, 0, 8, 6});
    EXPECT_EQ(image.Pixel(0, 0), (pf::Color{0, 0, 0}));
    EXPECT_EQ(image.Pixel(1, 0), kWhite);
    EXPECT_EQ(image.Pixel(2, 0), (pf::Color{0, 0, 0}));
    EXPECT_EQ(image.Pixel(0, 1), kWhite);
    EXPECT_EQ(image.Pixel(0, 2), (pf::Color{0, 0, 0}));
    EXPECT_EQ(image.Pixel(3, 3), kWhite);
}

// A 3 x 2 palettized bitmap: header, palette (blue, green, red, 0), bottom row first.
struct Dib {
    // A 40-byte header followed by four bytes for each palette entry.
    std::vector<uint8_t> info;
    // Palette indices, packed by depth, with each row padded to a multiple of four bytes.
    std::vector<uint8_t> bits;
};

// Builds the bitmap from rows of palette indices. At least one row is needed, the first row sets
// the width for the others, and each index must fit in bpp bits, or it would spill into its
// neighbour's.
Dib MakeDib(int bpp, const std::vector<std::vector<uint8_t>>& rowsTopDown) {
    const int width = static_cast<int>(rowsTopDown[0].size());
    const int height = static_cast<int>(rowsTopDown.size());
    const int entries = 1 << bpp;
    // Rounds a row up to whole 32-bit words: 3 pixels at 8 bits are 24 bits, (24 + 31) / 32 is 1
    // word, so 4 bytes.
    const int line = ((bpp * width + 31) / 32) * 4;
    Dib dib;
    dib.info.assign(40 + 4 * entries, 0);
    // Header numbers are stored low byte first, whatever the byte order of the host.
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            dib.info[at + i] = static_cast<uint8_t>(v >> (8 * i));
        }
    };
    put32(0, 40);
    put32(4, width);
    // A positive height is what declares the rows to run from bottom to top.
    put32(8, height);
    // The plane count and the depth are two-byte fields; their high bytes stay at the zero set
    // above.
    dib.info[12] = 1;
    dib.info[14] = static_cast<uint8_t>(bpp);
    put32(20, line * height);
    auto entry = [&](int i, pf::Color c) {
        dib.info[40 + 4 * i] = c.b;
        dib.info[41 + 4 * i] = c.g;
        dib.info[42 + 4 * i] = c.r;
    };
    entry(0, {0, 0, 0});
    entry(1, kRed);
    // A 1-bit palette has two entries and info then ends at byte 48, just where a third entry
    // would begin.
    if (entries > 2) {
        entry(2, kBlue);
    }
    dib.bits.assign(line * height, 0);
    for (int y = 0; y < height; ++y) {
        // Turns the row order over: with two rows, row 0 goes to the second line of bits and row 1
        // to the first.
        uint8_t* out = &dib.bits[line * (height - 1 - y)];
        for (int x = 0; x < width; ++x) {
            const int bit = x * bpp;
            // The leftmost pixel takes the highest bits of its byte. At 4 bits, x = 1 starts at
            // bit 4 and is shifted by 0, while x = 2 starts the next byte and is shifted by 4. The
            // bits must start as zero because pixels are or-ed in.
            out[bit / 8] |= static_cast<uint8_t>(rowsTopDown[y][x] << (8 - bpp - bit % 8));
        }
    }
    return dib;
}

TEST(DeviceContext, PalettizedBitmapsAreCopiedUnscaledTopRowUp) {
    for (int bpp : {1, 4, 8}) {
        SCOPED_TRACE(bpp);
        // At 1 bit there is no index 2, so that pixel falls back to index 0 and is expected black.
        const uint8_t two = bpp == 1 ? 0 : 2;
        const pf::Color twoColour = bpp == 1 ? pf::Color{0, 0, 0} : kBlue;
        const Dib dib = MakeDib(bpp, {{1, 0, two}, {0, 1, 1}});
        pf::ImageDC image(6, 5);
        pf::DC& dc = image.Dc();
        // Placed at (2, 1), the 3 x 2 pixels cover columns 2 to 4 and rows 1 and 2. The pixels
        // just right of and just below them must stay white.
        dc.DrawDib(2, 1, dib.info.data(), dib.bits.data());
        EXPECT_EQ(image.Pixel(2, 1), kRed);
        EXPECT_EQ(image.Pixel(3, 1), (pf::Color{0, 0, 0}));
        EXPECT_EQ(image.Pixel(4, 1), twoColour);
        EXPECT_EQ(image.Pixel(2, 2), (pf::Color{0, 0, 0}));
        EXPECT_EQ(image.Pixel(4, 2), kRed);
        EXPECT_EQ(image.Pixel(5, 2), kWhite) << "unscaled";
        EXPECT_EQ(image.Pixel(2, 3), kWhite);
    }
}

TEST(DeviceContext, ABitmapItCannotReadIsNotDrawn) {
    // The single pixel is red, so either of the two draws below would show at (0, 0) if it went
    // through.
    Dib dib = MakeDib(8, {{1}});
    dib.info[16] = 1;  // compressed
    pf::ImageDC image(2, 2);
    pf::DC& dc = image.Dc();
    dc.DrawDib(0, 0, dib.info.data(), dib.bits.data());
    dc.DrawDib(0, 0, nullptr, nullptr);
    EXPECT_EQ(image.Pixel(0, 0), kWhite);
}

TEST(DeviceContext, TextIsMeasuredWrappedAndDrawnInItsColour) {
    pf::ImageDC image(200, 100);
    pf::DC& dc = image.Dc();
    dc.SetTransparentBackground();
    // The area is 60 wide. Although the text is centred, the measured rectangle is expected to
    // start at the area's own top left corner.
    const pf::Rect area{10, 20, 70, 90};
    const uint32_t flags = pf::dt::Center | pf::dt::WordBreak;
    const pf::Rect one = dc.MeasureText("Basic", area, flags);
    const pf::Rect two = dc.MeasureText("Basic Operation Basic Operation", area, flags);
    EXPECT_EQ(one.left, 10);
    EXPECT_EQ(one.top, 20);
    EXPECT_GT(one.Width(), 0);
    EXPECT_LE(two.Width(), area.Width()) << "wrapped to the area";
    EXPECT_GE(two.Height(), 2 * one.Height()) << "on more than one line";
    EXPECT_EQ(dc.MeasureText("&Load", area, flags).Width(),
              dc.MeasureText("Load", area, flags).Width())
        << "the mnemonic marker takes no room";
    // With NoPrefix the ampersand is an ordinary character and takes its own width.
    EXPECT_GT(dc.MeasureText("&Load", area, flags | pf::dt::NoPrefix).Width(),
              dc.MeasureText("Load", area, flags).Width());

    dc.DrawText("WWWW", {0, 0, 200, 100}, kRed, pf::dt::SingleLine);
    int reddish = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 80; ++x) {
            const pf::Color p = image.Pixel(x, y);
            // Smoothed glyph edges blend with the background, so pixels that are mostly red are
            // counted rather than exact matches.
            reddish += (p.r > 200 && p.g < 120 && p.b < 120) ? 1 : 0;
        }
    }
    EXPECT_GT(reddish, 10);
}

TEST(DeviceContext, OnlyAnOpaqueBackgroundShowsBehindText) {
    // Counts pure white pixels after drawing red text on a green canvas. Blends of red and green
    // contain no blue, so white can only come from a background painted behind the text.
    auto whiteBehind = [](bool transparent) {
        const pf::Color green{0, 255, 0};
        pf::ImageDC image(100, 30, green);
        pf::DC& dc = image.Dc();
        if (transparent) {
            dc.SetTransparentBackground();
        }
        dc.DrawText("I I", {0, 0, 100, 30}, kRed, pf::dt::SingleLine);
        int white = 0;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 100; ++x) {
                white += image.Pixel(x, y) == kWhite ? 1 : 0;
            }
        }
        return white;
    };
    EXPECT_EQ(whiteBehind(true), 0);
    EXPECT_GT(whiteBehind(false), 10);
}

TEST(SystemColours, FormTheButtonRampFromShadowToHighlight) {
    auto sum = [](pf::Color c) { return c.r + c.g + c.b; };
    const pf::Color shadow = pf::GetSysColor(pf::SysColor::BtnShadow);
    const pf::Color face = pf::GetSysColor(pf::SysColor::BtnFace);
    const pf::Color light = pf::GetSysColor(pf::SysColor::BtnHighlight);
    EXPECT_LT(sum(shadow), sum(face));
    // The face may be as bright as the highlight, but the shadow and the button text must be
    // strictly darker than the face.
    EXPECT_LE(sum(face), sum(light));
    EXPECT_LT(sum(pf::GetSysColor(pf::SysColor::BtnText)), sum(face));
}

TEST(Icons, LoadAtTheAskedSizeAndOnlyWhenTheyExist) {
    const pf::Icon missing = pf::Icon::Load(999, 32, 32);
    EXPECT_FALSE(missing.IsValid());
    // The artwork is optional in a build. The missing icon is checked before this point, so that
    // part runs either way.
    if (!pf::HasImageResource(132)) {
        GTEST_SKIP() << "no artwork embedded";
    }
    pf::Icon icon = pf::Icon::Load(132, 32, 32);
    ASSERT_TRUE(icon.IsValid());
    EXPECT_EQ(icon.Width(), 32);
    EXPECT_EQ(icon.Height(), 32);
    EXPECT_EQ(icon.Resource(), 132);
    // From here on the test draws with the moved-to icon, since moving must carry the image along.
    const pf::Icon moved = std::move(icon);
    EXPECT_TRUE(moved.IsValid());
    EXPECT_EQ(pf::Icon::Load(132, 48, 20).Width(), 48);

    // The magenta canvas makes painted pixels recognisable by their difference from it.
    pf::ImageDC image(40, 40, {255, 0, 255});
    pf::DC& dc = image.Dc();
    dc.DrawIcon(4, 4, moved);
    int changed = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            // A 32-pixel icon placed at 4 covers 4 to 35 both ways. Transparent parts may leave
            // pixels inside unchanged, so only a modest number of changed ones is required below.
            const bool inside = x >= 4 && x < 36 && y >= 4 && y < 36;
            const bool painted = image.Pixel(x, y) != pf::Color{255, 0, 255};
            EXPECT_TRUE(inside || !painted) << x << "," << y;
            changed += painted ? 1 : 0;
        }
    }
    EXPECT_GT(changed, 50);
}

// Keeps a copy of each state it is asked to paint, and the enable and default notices as words in
// their order of arrival.
class RecordingDrawer : public pf::OwnerDraw {
public:
    void DrawItem(pf::DC& dc, const pf::DrawItemState& state) override {
        draws.push_back(state);
        dc.FillSolidRect(state.rect, kBlue);
    }
    void OnEnable(bool enabled) override { events.push_back(enabled ? "enable" : "disable"); }
    void OnDefaultChanged(bool isDefault) override {
        events.push_back(isDefault ? "default" : "plain");
    }
    std::vector<pf::DrawItemState> draws;
    std::vector<std::string> events;
};

constexpr std::string_view kButtons = R"({"id": 902, "caption": "Buttons", "size": [200, 60],
  "controls": [
    {"kind": "edit", "id": 10, "rect": [5, 5, 40, 12], "styles": ["tabstop"]},
    {"kind": "button", "id": 30, "text": "&Apply", "rect": [60, 5, 60, 20], "styles": ["tabstop"]},
    {"kind": "button", "id": 1, "text": "OK", "rect": [130, 5, 50, 20], "styles": ["default", "tabstop"]}
  ]})";

TEST(OwnerDrawnButtons, ArePaintedByTheirDrawerWithTheirState) {
    ProbeDialog dlg(kButtons);
    RecordingDrawer drawer;
    // The checks run inside the modal run because the dialog has a window only then. The template
    // argument is spelled out since a lambda does not let the compiler deduce it through
    // std::function.
    RunModal<ProbeDialog>(dlg, [&](ProbeDialog& d) {
        d.SetOwnerDraw(30, &drawer);
        // Painting happens when events are processed, so each change below is followed by this
        // call before the recorded draws are read.
        pf::ProcessEvents();
        ASSERT_FALSE(drawer.draws.empty());
        const pf::Rect item = d.GetItemRect(30);
        // The drawer works in coordinates of the button itself: the rectangle starts at 0, 0 and
        // has the item's size.
        EXPECT_EQ(drawer.draws.back().rect, (pf::Rect{0, 0, item.Width(), item.Height()}));
        EXPECT_FALSE(drawer.draws.back().disabled);
        EXPECT_FALSE(drawer.draws.back().selected);

        d.SetFocusItem(30);
        pf::ProcessEvents();
        EXPECT_TRUE(drawer.draws.back().focus);

        d.EnableItem(30, false);
        d.EnableItem(30, false);  // no change, no news
        pf::ProcessEvents();
        EXPECT_TRUE(drawer.draws.back().disabled);
        EXPECT_FALSE(drawer.draws.back().focus);
        EXPECT_NE(d.GetFocusItem(), 30) << "a disabled button loses the focus";
        d.EnableItem(30, true);

        d.SetDefaultButton(30, true);
        EXPECT_TRUE(d.IsDefaultButton(30));
        d.SetDefaultButton(30, false);
        EXPECT_FALSE(d.IsDefaultButton(30));

        // The number of repaints is not fixed, so the test only compares the count before and
        // after.
        const size_t before = drawer.draws.size();
        d.InvalidateItem(30);
        pf::ProcessEvents();
        EXPECT_GT(drawer.draws.size(), before);

        const auto png = std::filesystem::temp_directory_path() /
                         ("pavo-shot-" + std::to_string(::getpid()) + ".png");
        const size_t beforeShot = drawer.draws.size();
        EXPECT_TRUE(d.SaveScreenshot(png));
        EXPECT_GT(drawer.draws.size(), beforeShot) << "the screenshot paints the buttons";
        EXPECT_GT(std::filesystem::file_size(png), 100u);
        std::filesystem::remove(png);

        // Taking the drawer away returns the button to its plain look, so an invalidation must no
        // longer add a draw.
        d.SetOwnerDraw(30, nullptr);
        const size_t plain = drawer.draws.size();
        d.InvalidateItem(30);
        pf::ProcessEvents();
        EXPECT_EQ(drawer.draws.size(), plain) << "plain again";
    });
    // The list is exact: the repeated disable adds no second entry, and neither attaching the
    // drawer nor closing the dialog adds one.
    EXPECT_THAT(drawer.events, ElementsAre("disable", "enable", "default", "plain"));
    EXPECT_FALSE(dlg.SaveScreenshot("/tmp/never.png")) << "no window, no screenshot";
}

}  // namespace
}  // namespace pavo
