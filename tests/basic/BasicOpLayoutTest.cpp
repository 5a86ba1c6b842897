// The layout of template 158: every control inside the window, nothing on top of another
// except the icon pairs that make one lamp, and a rendering to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "basic/BasicOpFixture.h"
#include "platform/DialogTemplate.h"

namespace pavo::test {
namespace {

using D = BasicOpDialog;

// The comparisons are strict, so controls that merely share an edge stay apart: one at x 10 with
// width 20 ends at 30 and does not overlap a neighbour starting at x 30.
bool Overlap(const pf::ControlTemplate& a, const pf::ControlTemplate& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Bounds are inclusive: a control flush with the edge of its box still counts as inside.
bool Inside(const pf::ControlTemplate& inner, const pf::ControlTemplate& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

TEST(BasicOpLayout, ControlsStayInsideTheWindowAndApart) {
    const pf::DialogTemplate& t = pf::FindDialogTemplate(158);
    std::vector<const pf::ControlTemplate*> groups;
    std::vector<const pf::ControlTemplate*> others;
    for (const pf::ControlTemplate& c : t.controls) {
        EXPECT_GE(c.x, 0) << c.id << " " << c.text;
        EXPECT_GE(c.y, 0) << c.id << " " << c.text;
        EXPECT_LE(c.x + c.w, t.width) << c.id << " " << c.text;
        EXPECT_LE(c.y + c.h, t.height) << c.id << " " << c.text;
        (c.kind == pf::ControlKind::Group ? groups : others).push_back(&c);
    }
    // Starting j at i + 1 visits each pair once and never compares a control with itself.
    for (size_t i = 0; i < others.size(); ++i) {
        for (size_t j = i + 1; j < others.size(); ++j) {
            const pf::ControlTemplate& a = *others[i];
            const pf::ControlTemplate& b = *others[j];
            // The exemption needs two icons with exactly the same rectangle; a pair shifted by one
            // unit against each other is reported as an overlap.
            const bool pair = a.kind == pf::ControlKind::Icon && b.kind == pf::ControlKind::Icon &&
                              a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
            if (!pair) {
                EXPECT_FALSE(Overlap(a, b))
                    << a.id << " '" << a.text << "' and " << b.id << " '" << b.text << "'";
            }
        }
    }
    // A control touching a group box lies wholly inside it; boxes do not overlap.
    for (const pf::ControlTemplate* g : groups) {
        // A control clear of the box is passed over, so controls outside every box are allowed;
        // one that straddles the border fails.
        for (const pf::ControlTemplate* c : others) {
            if (Overlap(*c, *g)) {
                EXPECT_TRUE(Inside(*c, *g)) << c->id << " '" << c->text << "' in " << g->text;
            }
        }
        // Boxes are told apart by address, and each pair is checked in both orders.
        for (const pf::ControlTemplate* h : groups) {
            if (g != h) {
                EXPECT_FALSE(Overlap(*g, *h)) << g->text << " and " << h->text;
            }
        }
    }
}

TEST(BasicOpLayout, EditsShowingNumbersAreTwelveUnitsHigh) {
    for (const pf::ControlTemplate& c : pf::FindDialogTemplate(158).controls) {
        if (c.kind == pf::ControlKind::Edit) {
            EXPECT_EQ(c.h, 12) << c.id;
            EXPECT_GE(c.w, 50) << c.id;  // room for -2147483648
        }
    }
}

class BasicOpScreenshot : public BasicOpFixture {};

TEST_F(BasicOpScreenshot, RendersTheOpenWindow) {
    const std::filesystem::path png =
        std::filesystem::path(testing::TempDir()) / "basic_operation_158.png";
    // A picture left by an earlier run would satisfy the size check below even if nothing were
    // saved now.
    std::filesystem::remove(png);
    Run([&](D& d) { EXPECT_TRUE(d.SaveScreenshot(png)); });
    // This overload of file_size throws when the file does not exist, which fails the test as
    // well.
    EXPECT_GT(std::filesystem::file_size(png), 0u);
}

}  // namespace
}  // namespace pavo::test
