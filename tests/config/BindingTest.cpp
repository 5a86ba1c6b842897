// How the controls show and edit the working copy, and when the enable rules run.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "config/ConfigWindowFixture.h"
#include "platform/testing/Robot.h"

namespace pavo::test {
namespace {

using D = ConfigDialog;

// Every control of the window that the enable pass sets.
struct EnableState {
    // ReadEnableState and the expectations fill this by position, so the order of the fields is
    // part of the brace lists below; a reordering would still compile, since all are bool.
    bool slEdits, source, slCheck, comparators, delay, alarmLogic, inpLogic;
};

// Folds each group of controls that must switch together into one flag: one member is read, the
// others are checked against it, and a mismatch fails the test.
EnableState ReadEnableState(const ConfigDialog& d) {
    const bool plus = d.IsItemEnabled(D::kSoftLimitPlus);
    EXPECT_EQ(plus, d.IsItemEnabled(D::kSoftLimitMinus));
    const bool comparators = d.IsItemEnabled(D::kIntPosGeCompMinus);
    for (int id : {D::kIntPosLtCompMinus, D::kIntPosLtCompPlus, D::kIntPosGeCompPlus}) {
        EXPECT_EQ(d.IsItemEnabled(id), comparators) << "comparator box " << id;
    }
    return {plus,
            d.IsItemEnabled(D::kSoftLimitSource),
            d.IsItemEnabled(D::kSoftLimitEnable),
            comparators,
            d.IsItemEnabled(D::kFilterDelay),
            d.IsItemEnabled(D::kAlarmLogic),
            d.IsItemEnabled(D::kInpLogic)};
}

// Compares field by field so that a failure names the control, and the trace adds the step it
// happened in.
void ExpectEnabled(const ConfigDialog& d, EnableState want, const char* when) {
    SCOPED_TRACE(when);
    const EnableState got = ReadEnableState(d);
    EXPECT_EQ(got.slEdits, want.slEdits) << "SL+/SL-";
    EXPECT_EQ(got.source, want.source) << "Compare Source";
    EXPECT_EQ(got.slCheck, want.slCheck) << "Enable Software Limit";
    EXPECT_EQ(got.comparators, want.comparators) << "comparator boxes";
    EXPECT_EQ(got.delay, want.delay) << "delay time";
    EXPECT_EQ(got.alarmLogic, want.alarmLogic) << "alarm logic";
    EXPECT_EQ(got.inpLogic, want.inpLogic) << "INP logic";
}

TEST_F(ConfigWindowTest, SoftLimitAndComparatorBoxesExcludeEachOther) {
    ConfigDialog dlg(1, 1);
    Run(dlg, [&](ConfigDialog& d) {
        // With the limit off and no comparator chosen both sides are open: the limit's box and the
        // comparator boxes are enabled, while the limit's edits and source wait for the limit.
        ExpectEnabled(d, {false, false, true, true, false, false, false}, "defaults");

        pf::Robot::Click(d, D::kSoftLimitEnable);
        EXPECT_EQ(d.m_AxisCfg.softLimitEnable, 1);
        // The limit's own box stays enabled, otherwise there would be no way back; the comparator
        // boxes are closed.
        ExpectEnabled(d, {true, true, true, false, false, false, false}, "limit on");

        pf::Robot::Click(d, D::kSoftLimitEnable);
        EXPECT_EQ(d.m_AxisCfg.softLimitEnable, 0);
        ExpectEnabled(d, {false, false, true, true, false, false, false}, "limit off");

        // A comparator box runs no pass: the limit's box stays enabled for now.
        pf::Robot::Click(d, D::kIntPosLtCompPlus);
        EXPECT_EQ(d.m_AxisCfg.intFactorMask, int_bit::PosLtCompPlus);
        ExpectEnabled(d, {false, false, true, true, false, false, false}, "comparator clicked");

        // The next pass (a filter box runs one) catches up.
        pf::Robot::Click(d, D::kFilterIndex);
        // Now the mask holds a comparator bit, so the limit's box is disabled; the delay is
        // enabled because of the filter just ticked.
        ExpectEnabled(d, {false, false, false, true, true, false, false}, "next pass");

        // Unticking runs no pass either, so the INP box below is what enables the limit's box
        // again.
        pf::Robot::Click(d, D::kIntPosLtCompPlus);
        EXPECT_EQ(d.m_AxisCfg.intFactorMask, 0);
        pf::Robot::Click(d, D::kInpEnable);
        ExpectEnabled(d, {false, false, true, true, true, false, true}, "comparator off, INP on");

        pf::Robot::Click(d, D::kAlarmEnable);
        // Delay stays enabled since the index filter ticked earlier is still on.
        ExpectEnabled(d, {false, false, true, true, true, true, true}, "alarm on");
    });
}

TEST_F(ConfigWindowTest, LimitTickedAfterAComparatorBoxCanStillBeSwitchedOff) {
    ConfigDialog dlg(1, 1);
    Run(dlg, [&](ConfigDialog& d) {
        // The comparator box runs no pass, so the limit's box can still be ticked.
        pf::Robot::Click(d, D::kIntPosGeCompMinus);
        // This click runs a pass with both sides set. If each side simply disabled the other,
        // neither could be switched off again.
        pf::Robot::Click(d, D::kSoftLimitEnable);
        EXPECT_EQ(d.m_AxisCfg.softLimitEnable, 1);
        EXPECT_EQ(d.m_AxisCfg.intPosGeCompMinus, 1);
        ExpectBothCanBeSwitchedOff(d);
    });
}

TEST_F(ConfigWindowTest, UncheckingEveryFilterDisablesTheDelayButKeepsIt) {
    ConfigDialog dlg(1, 1);
    Run(dlg, [&](ConfigDialog& d) {
        pf::Robot::Click(d, D::kFilterEmgLmtOrgSd);
        pf::Robot::Click(d, D::kFilterIn3);
        // Stops here if the combo is disabled, since the pick and everything after it depend on
        // it.
        ASSERT_TRUE(d.IsItemEnabled(D::kFilterDelay));
        pf::Robot::PickComboItem(d, D::kFilterDelay, 3);
        EXPECT_EQ(d.m_AxisCfg.filterDelay, 3);

        pf::Robot::Click(d, D::kFilterEmgLmtOrgSd);
        // One of the two filters is still on: mask 1 | 16 = 17 has become 16, which is not zero.
        EXPECT_TRUE(d.IsItemEnabled(D::kFilterDelay));
        pf::Robot::Click(d, D::kFilterIn3);
        EXPECT_FALSE(d.IsItemEnabled(D::kFilterDelay));
        EXPECT_EQ(d.m_AxisCfg.filterMask, 0);
        // Disabling is a display matter: the delay keeps its value 3 beside an empty mask, in the
        // copy and in the combo.
        EXPECT_EQ(d.m_AxisCfg.filterDelay, 3);
        EXPECT_EQ(d.ComboGetCurSel(D::kFilterDelay), 3);
    });
}

TEST_F(ConfigWindowTest, HiddenInterruptBoxesStayHiddenAndAreEnabledByThePass) {
    ConfigDialog dlg(1, 1);
    Run(dlg, [&](ConfigDialog& d) {
        // Hidden boxes are left out of the click tests, so their state is checked here.
        for (int id : {D::kIntPulseUp, D::kIntHomeFinished}) {
            EXPECT_FALSE(d.IsItemVisible(id)) << id;
            EXPECT_TRUE(d.IsItemEnabled(id)) << id;
        }
        EXPECT_TRUE(d.IsItemVisible(D::kIntDriveFinished));
    });
}

// Each visible check box owns one field and, for filters and interrupt factors, one mask bit.
struct CheckCase {
    int id;
    // Pointers to members let one loop check every row; a row with a wrong field or mask can be
    // found by the id in the trace.
    int32_t AxisSettings::*field;
    uint16_t AxisSettings::*mask;  // nullptr: no mask
    uint16_t bit;
};

// Bits are written as numbers and not taken from int_bit or filter_bit, so a changed constant
// fails here. Filter bits run from 1 to 16, the interrupt bits of the visible boxes from 2 to 128.
const CheckCase kChecks[] = {
    {D::kSoftLimitEnable, &AxisSettings::softLimitEnable, nullptr, 0},
    {D::kInpEnable, &AxisSettings::inpEnable, nullptr, 0},
    {D::kAlarmEnable, &AxisSettings::alarmEnable, nullptr, 0},
    {D::kFilterEmgLmtOrgSd, &AxisSettings::filterEmgLmtOrgSd, &AxisSettings::filterMask, 1},
    {D::kFilterIndex, &AxisSettings::filterIndex, &AxisSettings::filterMask, 2},
    {D::kFilterInpAlm, &AxisSettings::filterInpAlm, &AxisSettings::filterMask, 4},
    {D::kFilterExp, &AxisSettings::filterExp, &AxisSettings::filterMask, 8},
    {D::kFilterIn3, &AxisSettings::filterIn3, &AxisSettings::filterMask, 16},
    {D::kIntPosGeCompMinus, &AxisSettings::intPosGeCompMinus, &AxisSettings::intFactorMask, 2},
    {D::kIntPosLtCompMinus, &AxisSettings::intPosLtCompMinus, &AxisSettings::intFactorMask, 4},
    {D::kIntPosLtCompPlus, &AxisSettings::intPosLtCompPlus, &AxisSettings::intFactorMask, 8},
    {D::kIntPosGeCompPlus, &AxisSettings::intPosGeCompPlus, &AxisSettings::intFactorMask, 16},
    {D::kIntConstSpeedEnd, &AxisSettings::intConstSpeedEnd, &AxisSettings::intFactorMask, 32},
    {D::kIntConstSpeedStart, &AxisSettings::intConstSpeedStart, &AxisSettings::intFactorMask, 64},
    {D::kIntDriveFinished, &AxisSettings::intDriveFinished, &AxisSettings::intFactorMask, 128},
};

TEST_F(ConfigWindowTest, EachCheckBoxSetsItsFieldAndOnlyItsBit) {
    // Other bits already set must survive both clicks. (The masks are not compared when
    // the table stores, so a compared field changes with them.)
    SetStored(1, 1, [](AxisSettings& s) {
        s.spare1 = 1;
        // Bit 15 belongs to no row of the table, so it shows whether a click rewrites the whole
        // mask.
        s.filterMask = 0x8000;
        s.intFactorMask = 0x8000;
    });
    ConfigDialog dlg(1, 1);
    Run(dlg, [&](ConfigDialog& d) {
        // Both clicks of a row leave the window as it was, so the rows do not affect one another;
        // a software limit left on would disable the comparator boxes further down.
        for (const CheckCase& c : kChecks) {
            SCOPED_TRACE("check box " + std::to_string(c.id));
            pf::Robot::Click(d, c.id);
            EXPECT_EQ(d.m_AxisCfg.*c.field, 1);
            if (c.mask) {
                // For kFilterExp the first click gives 0x8000 | 8 = 0x8008 and the second returns
                // to 0x8000.
                EXPECT_EQ(d.m_AxisCfg.*c.mask, 0x8000 | c.bit);
            }
            pf::Robot::Click(d, c.id);
            EXPECT_EQ(d.m_AxisCfg.*c.field, 0);
            if (c.mask) {
                EXPECT_EQ(d.m_AxisCfg.*c.mask, 0x8000);
            }
        }
    });
}

// Each combo box stores the index of the item picked.
struct ComboCase {
    int id;
    int index;
    // A function instead of a pointer to member, so that fields of different integer types fit one
    // table; int{...} refuses to compile if a field's type could lose value.
    int (*field)(const AxisSettings&);
};

const ComboCase kCombos[] = {
    {D::kPulseMode, 5, [](const AxisSettings& s) { return int{s.pulseMode}; }},
    {D::kEncoderMode, 1, [](const AxisSettings& s) { return int{s.encoderMode}; }},
    {D::kLimitLogic, 1, [](const AxisSettings& s) { return int{s.limitLogic}; }},
    {D::kHomeLogic, 1, [](const AxisSettings& s) { return int{s.homeLogic}; }},
    {D::kNearHomeLogic, 1, [](const AxisSettings& s) { return int{s.nearHomeLogic}; }},
    {D::kIndexLogic, 1, [](const AxisSettings& s) { return int{s.indexLogic}; }},
    {D::kSoftLimitSource, 1, [](const AxisSettings& s) { return int{s.softLimitSource}; }},
    {D::kInpLogic, 1, [](const AxisSettings& s) { return int{s.inpLogic}; }},
    {D::kAlarmLogic, 1, [](const AxisSettings& s) { return int{s.alarmLogic}; }},
    {D::kFilterDelay, 4, [](const AxisSettings& s) { return int{s.filterDelay}; }},
};

TEST_F(ConfigWindowTest, EachComboBoxStoresThePickedIndex) {
    // Turn on what the dependent combo boxes wait for.
    SetStored(1, 1, [](AxisSettings& s) {
        s.softLimitEnable = s.inpEnable = s.alarmEnable = 1;
        s.filterExp = 1;
        // Field and mask bit are set together, the state a click on the box would leave.
        s.filterMask = filter_bit::Exp;
    });
    ConfigDialog dlg(1, 1);
    Run(dlg, [&](ConfigDialog& d) {
        for (const ComboCase& c : kCombos) {
            SCOPED_TRACE("combo box " + std::to_string(c.id));
            // A full copy, not a reference, since the pick edits m_AxisCfg.
            const AxisSettings before = d.m_AxisCfg;
            pf::Robot::PickComboItem(d, c.id, c.index);
            EXPECT_EQ(c.field(d.m_AxisCfg), c.index);
            EXPECT_NE(c.field(before), c.index);
        }
    });
}

TEST_F(ConfigWindowTest, ComboBoxListsAreInTheirValueOrder) {
    ConfigDialog dlg(1, 1);
    Run(dlg, [&](ConfigDialog& d) {
        // The index is the value stored, so inserting or moving an item would change the meaning
        // of settings already saved.
        EXPECT_EQ(d.ComboGetCount(D::kPulseMode), 6);
        EXPECT_EQ(d.ComboGetLBText(D::kPulseMode, 5), "5:Pulse  Active Low / Dir. + Active High");
        EXPECT_EQ(d.ComboGetLBText(D::kEncoderMode, 3), "CW/CCW");
        EXPECT_EQ(d.ComboGetLBText(D::kLimitLogic, 1), "High");
        EXPECT_EQ(d.ComboGetLBText(D::kSoftLimitSource, 1), "Encoder Position");
        EXPECT_EQ(d.ComboGetLBText(D::kFilterDelay, 0), "No Selected");
        EXPECT_EQ(d.ComboGetLBText(D::kFilterDelay, 5), "2048 us");
    });
}

TEST_F(ConfigWindowTest, ControlsShowTheStoredSettings) {
    SetStored(1, 4, [](AxisSettings& s) {
        s.pulseMode = 3;
        s.encoderMode = 9;  // from a foreign file: no item
        s.homeLogic = 1;
        s.softLimitEnable = 1;
        s.softLimitSource = 1;
        s.softLimitPlus = 12345;
        s.softLimitMinus = -678;
        s.alarmEnable = 1;
        s.intHomeFinished = 1;
        s.intFactorMask = int_bit::HomeFinished;
        s.filterInpAlm = 1;
        s.filterMask = filter_bit::InpAlm;
        s.filterDelay = 2;
    });
    driver_.SetOutputs("kv4mx_get_out1_status", {1});
    ConfigDialog dlg(1, 4);
    Run(dlg, [&](ConfigDialog& d) {
        EXPECT_EQ(d.ComboGetCurSel(D::kPulseMode), 3);
        // -1 is no selection: value 9 lies beyond the list and is shown as nothing rather than as
        // some other mode.
        EXPECT_EQ(d.ComboGetCurSel(D::kEncoderMode), -1);
        EXPECT_EQ(d.ComboGetCurSel(D::kHomeLogic), 1);
        EXPECT_EQ(d.ComboGetCurSel(D::kLimitLogic), 0);
        EXPECT_EQ(d.ComboGetCurSel(D::kSoftLimitSource), 1);
        EXPECT_EQ(d.ComboGetCurSel(D::kFilterDelay), 2);
        EXPECT_EQ(d.GetCheck(D::kSoftLimitEnable), 1);
        EXPECT_EQ(d.GetCheck(D::kAlarmEnable), 1);
        EXPECT_EQ(d.GetCheck(D::kInpEnable), 0);
        EXPECT_EQ(d.GetCheck(D::kFilterInpAlm), 1);
        EXPECT_EQ(d.GetCheck(D::kFilterIndex), 0);
        // This box is hidden, yet it is filled like the others.
        EXPECT_EQ(d.GetCheck(D::kIntHomeFinished), 1);
        EXPECT_EQ(d.GetItemText(D::kSoftLimitPlus), "12345");
        EXPECT_EQ(d.GetItemText(D::kSoftLimitMinus), "-678");
        EXPECT_EQ(d.GetItemText(D::kServo), "Servo ON");
        EXPECT_EQ(d.ServoButton().MainIcon().Resource(), D::kServoOnIcon);
        // The unknown encoder mode must not be announced with a sound.
        EXPECT_EQ(prompts_.Beeps(), 0);
    });
}

}  // namespace
}  // namespace pavo::test
