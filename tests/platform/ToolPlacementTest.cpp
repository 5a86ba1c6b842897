// Where a tool window goes beside the window it belongs to, case by case.
#include <gtest/gtest.h>

#include "platform/ToolPlacement.h"

namespace pavo {
namespace {

using pf::Rect;
using pf::Size;
using pf::ToolPlacement;

// The space left between the owner and the tool window; the expected places are written with it.
constexpr int G = ToolPlacement::kGap;

// Takes a width and height where Rect holds edges. The right edge is the first pixel outside:
// At(100, 100, 700, 600) ends at 800, so a window beside it starts at 800 + G.
Rect At(int x, int y, int w, int h) {
    return {x, y, x + w, y + h};
}

struct Case {
    const char* what;
    std::vector<Rect> screens;
    Rect owner;
    // Where the two sizes are equal the window may not shrink, so a side either takes it whole or
    // is passed over.
    Size preferred, minimum;
    Rect expected;
};

class Beside : public ::testing::TestWithParam<Case> {};

// The cases expect the sides to be tried in this order: right, below, then the roomier of left and
// above.
TEST_P(Beside, TakesTheFirstSideWithRoomAndCoversTheOwnerOnlyWhenNoneHasAny) {
    const Case& c = GetParam();
    const Rect got = ToolPlacement::Beside(c.owner, c.preferred, c.minimum, c.screens);
    EXPECT_EQ(got, c.expected) << c.what << ": got " << got.left << "," << got.top << " "
                               << got.Width() << "x" << got.Height();
    // Wherever it goes, all of it is on a screen.
    bool onScreen = false;
    // The window must lie wholly inside one single screen; one that straddles two fails, even if
    // both together cover it.
    for (const Rect& s : c.screens) {
        onScreen = onScreen || (got.left >= s.left && got.top >= s.top && got.right <= s.right &&
                                got.bottom <= s.bottom);
    }
    EXPECT_TRUE(onScreen) << c.what;
}

const Rect kScreen = At(0, 0, 1600, 1000);

// Shrunk case: the owner ends at 1145, leaving 455 pixels, and 447 is that less a gap of 8; the
// height of 630 fits and stays. Smallest case: 455 pixels at either side and 200 above and below
// can't hold 700 by 330, so it goes into a corner, where it covers 245 by 130 of the owner. Lined
// up case: a top of 700 plus 400 would pass 1000, so the top moves up to 600. In the last case the
// owner's screen is second in the list, so list order must not decide.
INSTANTIATE_TEST_SUITE_P(
    Cases, Beside,
    ::testing::Values(Case{"room on the right: beside it, tops lined up",
                           {kScreen},
                           At(100, 100, 700, 600),
                           {500, 400},
                           {500, 400},
                           At(800 + G, 100, 500, 400)},
                      Case{"no room right, room below: below it, left edges lined up",
                           {kScreen},
                           At(1000, 50, 500, 400),
                           {500, 400},
                           {500, 400},
                           At(1000, 450 + G, 500, 400)},
                      Case{"right and below full: the larger of left and above",
                           {kScreen},
                           At(900, 500, 690, 480),
                           {600, 300},
                           {600, 300},
                           At(900 - G - 600, 500, 600, 300)},
                      Case{"above has more room than left",
                           {kScreen},
                           At(300, 600, 1290, 390),
                           {600, 300},
                           {600, 300},
                           At(300, 600 - G - 300, 600, 300)},
                      Case{"lined up with the owner but kept on the screen",
                           {kScreen},
                           At(100, 700, 700, 290),
                           {500, 400},
                           {500, 400},
                           At(800 + G, 600, 500, 400)},
                      Case{"too large for any side: shrunk to fit on the right",
                           {kScreen},
                           At(455, 200, 690, 600),
                           {1225, 630},
                           {440, 330},
                           At(1145 + G, 200, 447, 630)},
                      Case{"too large even when shrunk: at its smallest where it covers least",
                           {kScreen},
                           At(455, 200, 690, 600),
                           {700, 330},
                           {700, 330},
                           At(900, 0, 700, 330)},
                      Case{"a second screen to the right takes it",
                           {At(0, 0, 1280, 800), At(1280, 0, 1920, 1080)},
                           At(300, 100, 980, 700),
                           {800, 500},
                           {800, 500},
                           At(1280 + G, 100, 800, 500)},
                      Case{"the owner's screen before another one",
                           {At(-1280, 0, 1280, 800), kScreen},
                           At(100, 100, 700, 600),
                           {500, 400},
                           {500, 400},
                           At(800 + G, 100, 500, 400)}));

// Unlike Beside, Clamp knows no owner: it takes only the kept place, the smallest size and the
// screens there are now.
TEST(ToolPlacement, ClampBringsAKeptPlaceBackOntoTheScreenItLiesMostOnOrTheNearest) {
    const std::vector<Rect> screens = {At(0, 0, 1280, 800), At(1280, 0, 1920, 1080)};
    const Size minimum{400, 300};
    struct C {
        const char* what;
        Rect kept, expected;
    } cases[] = {
        {"on a screen: as it was", At(100, 100, 600, 400), At(100, 100, 600, 400)},
        {"hanging off the right of the second", At(3000, 900, 600, 400), At(2600, 680, 600, 400)},
        {"mostly on the second", At(1200, 100, 600, 400), At(1280, 100, 600, 400)},
        {"on a screen no longer there", At(-2000, -500, 600, 400), At(0, 0, 600, 400)},
        {"larger than its screen: as large as the screen", At(0, 0, 1500, 900),
         At(0, 0, 1280, 800)},
        {"never below its smallest", At(10, 10, 100, 100), At(10, 10, 400, 300)},
    };
    // The second screen ends at 3200 by 1080, so a 600 by 400 window hanging off it moves back to
    // 2600, 680. The one at 1200 has 80 pixels of its width on the first screen and 520 on the
    // second, so it moves right to 1280 instead of left. A place that touches no screen goes to
    // the nearest, here the first one's top left corner. Size is settled too: 1500 by 900 is cut
    // to 1280 by 800, and 100 by 100 grows to the minimum with its top left corner kept.
    for (const C& c : cases) {
        EXPECT_EQ(ToolPlacement::Clamp(c.kept, minimum, screens), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace pavo
