// Opening, axis selection and closing: what is loaded, stored and sent to the module.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "config/ConfigWindowFixture.h"
#include "platform/testing/Robot.h"

namespace pavo::test {
namespace {

using D = ConfigDialog;
using Args = std::vector<int64_t>;

TEST_F(ConfigWindowTest, FirstOpeningSelectsXOfTheFirstModuleAndStoresNothingForNone) {
    // Pulse mode 4 is set so that a window which loads nothing, or the wrong axis, would show a
    // different value.
    SetStored(1, 1, [](AxisSettings& s) { s.pulseMode = 4; });
    ConfigDialog dlg(kNoSlot, kNoAxis);
    Run(dlg, [&](ConfigDialog& d) {
        EXPECT_EQ(d.m_ActiveSlotNo, 1u);
        EXPECT_EQ(d.m_ActiveAxis, 1u);
        EXPECT_EQ(d.TreeGetSelection(D::kTree), AxisItem(d, 1, 0));
        EXPECT_EQ(d.m_AxisCfg.pulseMode, 4);
        EXPECT_EQ(d.ComboGetCurSel(D::kPulseMode), 4);
        // One card information call per module, slots 1 and 3, fills the tree; then the servo
        // state of the selected axis is read.
        EXPECT_EQ(CallNames(), (std::vector<std::string>{"kv4mx_get_cardinfo", "kv4mx_get_cardinfo",
                                                         "kv4mx_get_out1_status"}));
        EXPECT_EQ(driver_.CallsTo("kv4mx_get_out1_status")[0].args, (Args{1, 1}));
    });
    // Checked after the window has closed: going from no axis to X must not store anything under
    // kNoSlot and kNoAxis.
    EXPECT_TRUE(ApplyCalls().empty());
    EXPECT_TRUE(prompts_.Messages().empty());
}

TEST_F(ConfigWindowTest, ChangingOnlyComboBoxesAppliesThemWhenAnotherAxisIsSelected) {
    SetStored(1, 2, [](AxisSettings& s) { s.encoderMode = 2; });
    ConfigDialog dlg(1, 1);
    Run(dlg, [&](ConfigDialog& d) {
        pf::Robot::PickComboItem(d, D::kLimitLogic, 1);
        pf::Robot::PickComboItem(d, D::kPulseMode, 2);
        EXPECT_TRUE(ApplyCalls().empty()) << "nothing is sent while editing";
        // From here on the list holds what the tree selection causes, not what opening the window
        // read.
        driver_.ClearCalls();

        pf::Robot::PickTreeItem(d, D::kTree, AxisItem(d, 1, 1));
        EXPECT_EQ(d.m_ActiveAxis, 2u);
        // X's settings went out before Y's servo state was read.
        const auto& calls = driver_.Calls();
        ASSERT_FALSE(calls.empty());
        // The servo read for Y being last shows the order: store the axis being left, then switch
        // and load the new one.
        EXPECT_EQ(calls.back().name, "kv4mx_get_out1_status");
        EXPECT_EQ(calls.back().args, (Args{1, 2}));
        EXPECT_EQ(driver_.CallsTo("kv4mx_set_limit_sensor")[0].args, (Args{1, 1, 0x18, 0}));
        // Pulse mode 2 is sent as 0x40, 0, 0 after slot and axis; index 0 goes out as 0, 0x80,
        // 0x100, as a later test shows.
        EXPECT_EQ(driver_.CallsTo("kv4mx_set_pulse_mode")[0].args, (Args{1, 1, 0x40, 0, 0}));
        // The second argument is the axis; a 2 here would mean X's values were sent to Y.
        for (const auto& c : ApplyCalls())
            EXPECT_EQ(c.args.at(1), 1) << c.name;

        // Y is shown with its own settings.
        EXPECT_EQ(d.ComboGetCurSel(D::kEncoderMode), 2);
        EXPECT_EQ(d.ComboGetCurSel(D::kLimitLogic), 0);
        EXPECT_EQ(d.m_AxisCfg.encoderMode, 2);
    });
    EXPECT_EQ(Stored(1, 1).limitLogic, 1);
    EXPECT_EQ(Stored(1, 1).pulseMode, 2);
}

TEST_F(ConfigWindowTest, SelectingAnotherAxisWithoutChangesSendsNothing) {
    ConfigDialog dlg(1, 1);
    const int result = Run(dlg, [&](ConfigDialog& d) {
        driver_.ClearCalls();
        pf::Robot::PickTreeItem(d, D::kTree, AxisItem(d, 3, 3));
        EXPECT_EQ(d.m_ActiveSlotNo, 3u);
        // Tree positions count 0 to 3, axis numbers are single bits 1, 2, 4, 8: position 3 is axis
        // 8.
        EXPECT_EQ(d.m_ActiveAxis, 8u);
        EXPECT_EQ(CallNames(), (std::vector<std::string>{"kv4mx_get_out1_status"}));
        EXPECT_EQ(driver_.Calls()[0].args, (Args{3, 8}));
        // The item that is already selected changes nothing.
        driver_.ClearCalls();
        pf::Robot::PickTreeItem(d, D::kTree, AxisItem(d, 3, 3));
        EXPECT_TRUE(driver_.Calls().empty());
    });
    // The action leaves the window open, so Run ends it and the result is that of a cancel.
    EXPECT_EQ(result, pf::IDCANCEL);
    EXPECT_TRUE(ApplyCalls().empty()) << driver_.Dump();
    EXPECT_EQ(dlg.m_ActiveSlotNo, 3u);
    EXPECT_EQ(dlg.m_ActiveAxis, 8u);
}

TEST_F(ConfigWindowTest, AnAxisNeverAppliedIsAppliedWhenLeftEvenUnchanged) {
    main_.ResetAxisSettings(3);  // the slot's entries are now unapplied
    // Drops the calls made so far, so the counts below hold just what the window sends.
    driver_.ClearCalls();
    ConfigDialog dlg(3, 2);
    Run(dlg, [&](ConfigDialog& d) {
        pf::Robot::PickTreeItem(d, D::kTree, AxisItem(d, 3, 0));
        // Nothing was edited; the cleared applied mark alone makes the store send Y's settings.
        EXPECT_EQ(driver_.CallsTo("kv4mx_set_pulse_mode").size(), 1u);
        EXPECT_EQ(driver_.CallsTo("kv4mx_set_pulse_mode")[0].args, (Args{3, 2, 0, 0x80, 0x100}));
    });
    EXPECT_EQ(Stored(3, 2).applied, 1);
    // X of slot 3, shown last and also unapplied, is applied on closing.
    EXPECT_EQ(driver_.CallsTo("kv4mx_set_pulse_mode").size(), 2u);
    EXPECT_EQ(Stored(3, 1).applied, 1);
}

TEST_F(ConfigWindowTest, TouchingAModuleLandsOnItsXAxis) {
    ConfigDialog dlg(1, 4);
    Run(dlg, [&](ConfigDialog& d) {
        pf::Robot::PickTreeItem(d, D::kTree, ModuleItem(d, 3));
        EXPECT_EQ(d.TreeGetSelection(D::kTree), AxisItem(d, 3, 0));
        EXPECT_EQ(d.m_ActiveSlotNo, 3u);
        EXPECT_EQ(d.m_ActiveAxis, 1u);
    });
}

TEST_F(ConfigWindowTest, ServoStateIsReadForEachAxisShown) {
    // X reads on, then Y fails to read, which counts as off and is reported.
    driver_.SetOutputs("kv4mx_get_out1_status", {1});
    ConfigDialog dlg(1, 1);
    Run(dlg, [&](ConfigDialog& d) {
        EXPECT_EQ(d.m_AxisCfg.servoOn, 1);
        EXPECT_EQ(d.GetItemText(D::kServo), "Servo ON");
        driver_.SetResult("kv4mx_get_out1_status", -157);
        pf::Robot::PickTreeItem(d, D::kTree, AxisItem(d, 1, 1));
        // The driver still has output 1 configured, so 0 comes from the failed result and not from
        // the value.
        EXPECT_EQ(d.m_AxisCfg.servoOn, 0);
        EXPECT_EQ(d.GetItemText(D::kServo), "Servo OFF");
        EXPECT_EQ(d.ServoButton().MainIcon().Resource(), D::kServoOffIcon);
        EXPECT_EQ(d.m_LastResult, -157);
        EXPECT_EQ(d.m_StatusBar.GetPaneText(0), "Error Code: -157");
        EXPECT_EQ(d.m_StatusBar.GetPaneText(1), "kv4mx_get_out1_status()");
        EXPECT_EQ(d.m_StatusBar.GetPaneText(2), "ERROR_OUT1_GET");
    });
}

// Every way of leaving the window stores the axis shown, and the result tells the start
// window what to open next.
struct CloseCase {
    const char* name;
    void (*close)(ConfigDialog&);
    // The id of the button that ended the window: 1 is IDOK, 2 is IDCANCEL, 6 is kToInterp.
    int result;
};

// GoogleTest finds this by argument type and prints the name; without it a failing case would be
// shown as raw bytes.
void PrintTo(const CloseCase& c, std::ostream* os) {
    *os << c.name;
}

const CloseCase kCloses[] = {
    {"ToBasicOperation", [](ConfigDialog& d) { pf::Robot::Click(d, pf::IDOK); }, 1},
    {"ToInterplation", [](ConfigDialog& d) { pf::Robot::Click(d, D::kToInterp); }, 6},
    {"Return", [](ConfigDialog& d) { pf::Robot::Click(d, pf::IDCANCEL); }, 2},
    {"Enter", [](ConfigDialog& d) { pf::Robot::PressEnter(d); }, 1},
    {"Escape", [](ConfigDialog& d) { pf::Robot::PressEscape(d); }, 2},
    {"CloseBox", [](ConfigDialog& d) { pf::Robot::CloseWindow(d); }, 2},
};

// Adds the parameter to the window fixture, so TEST_P bodies can use both GetParam and the stored
// table.
class CloseTest : public ConfigWindowTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseTest, StoresAndAppliesTheShownAxis) {
    ConfigDialog dlg(3, 4);
    const int result = Run(
        dlg,
        [&](ConfigDialog& d) {
            // Gives the store something to send, since closing an unchanged, applied axis sends
            // nothing.
            pf::Robot::PickComboItem(d, D::kHomeLogic, 1);
            GetParam().close(d);
        },
        /*actEndsIt=*/true);
    EXPECT_EQ(result, GetParam().result);
    EXPECT_EQ(Stored(3, 4).homeLogic, 1);
    const auto homeCfg = driver_.CallsTo("kv4mx_set_home_cfg");
    ASSERT_EQ(homeCfg.size(), 1u);
    EXPECT_EQ(homeCfg[0].args, (Args{3, 4, 4, 0, 0, 0, 0}));
}

// The names become parts of test names, so they must be unique and hold letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Ways, CloseTest, ::testing::ValuesIn(kCloses),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigWindowTest, ClosingWithoutChangesSendsNothing) {
    ConfigDialog dlg(1, 2);
    // Clearing as the last act leaves just the calls made by closing.
    Run(dlg, [&](ConfigDialog&) { driver_.ClearCalls(); });
    EXPECT_TRUE(driver_.Calls().empty()) << driver_.Dump();
}

TEST_F(ConfigWindowTest, WithoutAStartWindowNothingIsStoredOrLoaded) {
    // The window gets its module count and the table from the main window, so without one it has
    // neither.
    app_.SetMainWnd(nullptr);
    ConfigDialog dlg(1, 1);
    Run(dlg, [&](ConfigDialog& d) {
        // No module count from the start window: the tree stays empty.
        EXPECT_EQ(d.TreeGetRootItem(D::kTree), 0u);
        EXPECT_FALSE(d.HasAxis());
    });
    EXPECT_TRUE(driver_.Calls().empty()) << driver_.Dump();
}

}  // namespace
}  // namespace pavo::test
