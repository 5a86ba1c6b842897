// The start window and the windows it opens, from the keyboard: Enter presses the button that
// has the focus, never the program's end.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "AppRun.h"
#include "platform/testing/Robot.h"

namespace pavo {
namespace {

using pf::Robot;

// Presses real keys in the start window and in the interpolation window it opens, and checks where
// focus and choice end up. The parameterised test takes a button id and the caption its window
// must show; the window's steps are queued before Enter, because that key press opens it. The
// second test walks two radio groups with the Down key and collects the radios it reaches.
struct Opening {
    int button;
    const char* caption;
};

// GoogleTest finds this by its name and prints the caption in failures instead of the raw bytes.
void PrintTo(const Opening& opening, std::ostream* os) {
    *os << opening.caption;
}

class StartWindowKeys : public AppTest, public ::testing::WithParamInterface<Opening> {};

TEST_P(StartWindowKeys, EnterOnAButtonOpensItsWindowAndTheStartWindowStays) {
    std::string opened;
    RunApp([&](MainDialog& main) {
        main.SetFocusItem(GetParam().button);
        ASSERT_EQ(main.GetFocusItem(), GetParam().button);
        NextWindow([&](pf::Dialog& d) { opened = d.GetWindowText(); }, pf::IDCANCEL);
        Robot::PressEnter(main);
        EXPECT_FALSE(main.IsEnding()) << "Enter did not end the program";
    });
    EXPECT_EQ(opened, GetParam().caption);
}

// The last argument names each case by its button id, such as 1000, which keeps the names unique.
INSTANTIATE_TEST_SUITE_P(Buttons, StartWindowKeys,
                         ::testing::Values(Opening{1000, "Axis Configuration"},
                                           Opening{1001, "Basic Operation"},
                                           Opening{1002, "Interpolation Move"}),
                         [](const auto& info) { return std::to_string(info.param.button); });

TEST_F(AppTest, ArrowKeysReachEveryInterpolationModeAndAccelerationRadio) {
    // The acceleration first: the circular mode takes no S-curve.
    const std::vector<std::vector<int>> groups = {{1114, 1115, 1116}, {1112, 1113, 1118}};
    std::vector<int> reached;
    RunApp([&](MainDialog& main) {
        NextWindow(
            [&](pf::Dialog& d) {
                for (const std::vector<int>& group : groups) {
                    d.SetFocusItem(group.front());
                    // Starts at 1 because the group's first radio already has the focus: three
                    // radios take two presses.
                    for (size_t i = 1; i < group.size(); ++i) {
                        Robot::Press(d, Robot::Key::Down);
                        if (d.GetCheck(group[i]) == 1 && d.GetFocusItem() == group[i])
                            reached.push_back(group[i]);
                    }
                }
            },
            pf::IDCANCEL);
        main.SendClick(1002);
    });
    EXPECT_EQ(reached, (std::vector<int>{1115, 1116, 1113, 1118}));
}

}  // namespace
}  // namespace pavo
