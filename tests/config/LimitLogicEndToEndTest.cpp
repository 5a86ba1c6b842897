// Over the simulated modules: a limit logic set in the Axis Configuration window reaches the
// module, and the Basic Operation window's lamps show what the module then reads.
#include <gtest/gtest.h>

#include <optional>

#include "basic/BasicOpDialog.h"
#include "config/ConfigDialog.h"
#include "core/MainDialog.h"
#include "core/PavoApp.h"
#include "platform/testing/Robot.h"
#include "platform/testing/VirtualTime.h"
#include "support/ManualClock.h"
#include "support/PromptsRecorder.h"
#include "support/SimHarness.h"

namespace pavo::test {
namespace {

constexpr int kLmtPlusLit = 1151;
constexpr int kLmtPlusUnlit = 1152;
constexpr int kLmtMinusLit = 1131;
constexpr int kLmtMinusUnlit = 1132;

struct Lamps {
    bool plus;
    bool minus;
};

class LimitLogicEndToEndTest : public ::testing::Test {
protected:
    LimitLogicEndToEndTest() {
        sim_.Attach();
        sim_.Driver().kv4mx_open_all();
        // The start window fills its card table from the opened modules.
        main_.emplace(2, sim_.Driver(), nullptr);
        app_.SetMainWnd(&*main_);
    }

    // The LMT+ and LMT- lamps of an axis after one status tick of the Basic Operation window.
    Lamps LimitLampsOf(uint32_t slot, uint32_t axis) {
        BasicOpDialog basic(slot, axis);
        Lamps lamps{};
        pf::RunInNextModal([&](pf::Dialog&) {
            clock_.Advance(BasicOpDialog::kStatusTimerMs);
            EXPECT_NE(basic.IsItemVisible(kLmtPlusLit), basic.IsItemVisible(kLmtPlusUnlit));
            EXPECT_NE(basic.IsItemVisible(kLmtMinusLit), basic.IsItemVisible(kLmtMinusUnlit));
            lamps = {basic.IsItemVisible(kLmtPlusLit), basic.IsItemVisible(kLmtMinusLit)};
            basic.EndDialog(pf::IDCANCEL);
        });
        basic.DoModal();
        return lamps;
    }

    ManualClock clock_;
    SimHarness sim_;
    PromptsRecorder prompts_;
    PavoApp app_{sim_.Driver(), nullptr};
    std::optional<MainDialog> main_;
};

TEST_F(LimitLogicEndToEndTest, LimitLogicHighMakesTheLimitLampsOfThatAxisReadActive) {
    // Switches not actuated, active-low sensors: with logic Low nothing reads active.
    const Lamps before = LimitLampsOf(3, 2);
    EXPECT_FALSE(before.plus);
    EXPECT_FALSE(before.minus);

    ConfigDialog config(3, 2);
    pf::RunInNextModal([&](pf::Dialog&) {
        pf::Robot::PickComboItem(config, ConfigDialog::kLimitLogic, 1);
        pf::Robot::Click(config, pf::IDCANCEL);  // "Return"
    });
    EXPECT_EQ(config.DoModal(), pf::IDCANCEL);

    // As on a machine wired the other way: the idle switches now read as actuated.
    const Lamps after = LimitLampsOf(3, 2);
    EXPECT_TRUE(after.plus);
    EXPECT_TRUE(after.minus);
    const Lamps otherAxis = LimitLampsOf(3, 1);
    EXPECT_FALSE(otherAxis.plus);
    EXPECT_FALSE(otherAxis.minus);
    EXPECT_TRUE(prompts_.Texts().empty());
}

}  // namespace
}  // namespace pavo::test
