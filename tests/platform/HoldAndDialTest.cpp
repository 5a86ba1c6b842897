// Push buttons that act while held, and dials that count notches.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ModalRun.h"
#include "ProbeDialog.h"
#include "platform/testing/Robot.h"

namespace pavo {
namespace {

using ::testing::ElementsAre;

// Logs the held and turned notifications too ("down 5", "up 5", "dial 7 1").
class HoldProbe : public ProbeDialog {
public:
    using ProbeDialog::ProbeDialog;

protected:
    void OnButtonHeld(int id, bool down) override {
        log.push_back((down ? "down " : "up ") + std::to_string(id));
    }
    // The sign of detents gives the direction: the drag cases below expect positive counts for
    // clockwise turns and negative ones for turns back.
    void OnDialTurned(int id, int detents) override {
        log.push_back("dial " + std::to_string(id) + " " + std::to_string(detents));
    }
};

constexpr std::string_view kPanel = R"({"id": 904, "caption": "Panel", "size": [160, 80],
  "controls": [{"kind": "button", "id": 5, "text": "Hold", "rect": [10, 10, 40, 14],
                "styles": ["tabstop"]},
               {"kind": "dial", "id": 7, "text": "Wheel", "rect": [60, 10, 50, 50],
                "styles": ["tabstop"]},
               {"kind": "button", "id": 8, "text": "Off", "rect": [10, 40, 40, 14],
                "styles": ["disabled"]}]})";

TEST(HoldAndDial, AHeldButtonSaysDownThenUpThenClicked) {
    HoldProbe d(kPanel);
    // The template argument is written out because D cannot be deduced from a lambda, and the body
    // takes the base ProbeDialog&.
    RunModal<ProbeDialog>(d, [](ProbeDialog& p) {
        pf::Robot::Hold(p, 5);
        EXPECT_THAT(p.Entries("down"), ElementsAre("down 5"));
        EXPECT_TRUE(p.Entries("click").empty()) << "no click while held";
        pf::Robot::Release(p, 5);
        pf::Robot::Hold(p, 8);  // disabled: nothing
        pf::Robot::Release(p, 8);
    });
    // p and d are the same object, so the log can still be read after the run. Whole lists are
    // compared, so a second entry, or one for the disabled button 8, fails here.
    EXPECT_THAT(d.Entries("down"), ElementsAre("down 5"));
    EXPECT_THAT(d.Entries("up"), ElementsAre("up 5"));
    EXPECT_THAT(d.Entries("click"), ElementsAre("click 5"));
}

TEST(HoldAndDial, DialCountsNotchesBothWaysAndOnPastTheTop) {
    HoldProbe d(kPanel);
    RunModal<ProbeDialog>(d, [](ProbeDialog& p) {
        pf::Robot::TurnDial(p, 7, 3);
        pf::Robot::TurnDial(p, 7, -5);
        // A whole turn and more the same way: every notch counts, none jumps back.
        pf::Robot::TurnDial(p, 7, pf::kDialDetents + 2);
        pf::Robot::TurnDial(p, 7, -1);
    });
    int sum = 0;
    std::vector<std::string> dial = d.Entries("dial");
    for (const std::string& e : dial) {
        sum += std::stoi(e.substr(std::string("dial 7 ").size()));
    }
    EXPECT_EQ(3 - 5 + pf::kDialDetents + 2 - 1, sum);
    // In the sum opposite turns cancel, so the entries are counted too: 3 + 5 + 2 + 1 = 11 more
    // than kDialDetents, one for each notch turned either way.
    EXPECT_EQ(3 + 5 + pf::kDialDetents + 2 + 1, static_cast<int>(dial.size()));
    EXPECT_EQ("dial 7 1", dial.front());  // one notch at a time from the keys
    EXPECT_EQ("dial 7 -1", dial.back());
}

// Net notches of a list of dial entries: the text after the prefix is parsed with its sign, so
// "dial 7 -1" adds -1. An empty list gives 0.
int Sum(const std::vector<std::string>& dial) {
    int sum = 0;
    for (const std::string& e : dial) {
        sum += std::stoi(e.substr(std::string("dial 7 ").size()));
    }
    return sum;
}

TEST(HoldAndDial, DraggingTurnsOneNotchPerNotchOfAngleWhereverTheDragBegins) {
    // The cases fit a dial of 24 detents, where 6 notches make a quarter turn: a notch is then 15
    // degrees, and 6 * kNotch + 6 is 96 degrees, six notches and a rest that must not count.
    constexpr double kNotch = 360.0 / pf::kDialDetents;
    struct Case {
        const char* what;
        double from, degrees;
        int notches;
    } cases[] = {
        // Pixels are whole: each case stays a few degrees clear of a notch.
        {"a quarter turn clockwise from the top", 0, 6 * kNotch + 6, 6},
        {"a quarter turn back from the right", 90, -6 * kNotch - 6, -6},
        {"from far round the face, across the top", 340, 2 * kNotch + 6, 2},
        {"less than a notch", 180, kNotch - 7, 0},
        {"a turn and a half", 45, 36 * kNotch + 6, 36},
    };
    for (const Case& c : cases) {
        HoldProbe d(kPanel);
        RunModal<ProbeDialog>(
            d, [&](ProbeDialog& p) { pf::Robot::DragDial(p, 7, c.from, c.degrees); });
        const std::vector<std::string> dial = d.Entries("dial");
        EXPECT_EQ(Sum(dial), c.notches) << c.what;
        // A step forward and one back would leave the sum right, but not the count.
        EXPECT_EQ(dial.size(), size_t(std::abs(c.notches))) << c.what << ": one notch at a time";
    }
}

TEST(HoldAndDial, AClickOnTheFaceTurnsOneNotchAtMostTowardsIt) {
    struct Case {
        const char* what;
        // Degrees clockwise from the top, with the pointer at 180: 240 lies 60 clockwise of it and
        // gives 1, 120 lies 60 the other way and gives -1, 182 is only 2 off and gives 0.
        double at;
        int notches;
    } cases[] = {
        // The pointer stands at the bottom; the far side is a tie, which goes clockwise.
        {"the far side of the knob", 0, 1},
        {"a little clockwise of the pointer", 240, 1},
        {"a little anticlockwise of it", 120, -1},
        {"on the pointer's own notch", 182, 0},
    };
    for (const Case& c : cases) {
        HoldProbe d(kPanel);
        RunModal<ProbeDialog>(d, [&](ProbeDialog& p) { pf::Robot::ClickDial(p, 7, c.at); });
        EXPECT_EQ(Sum(d.Entries("dial")), c.notches) << c.what;
        EXPECT_LE(d.Entries("dial").size(), 1u) << c.what;
    }
}

}  // namespace
}  // namespace pavo
