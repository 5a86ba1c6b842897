/*
 * Exercises the table that keeps one record per card slot: building it from the driver's module
 * scan, reading copies out, and storing edited copies back. A store first compares the copy with
 * the record; axis settings are also sent to the driver, either on a change or when the record has
 * not been applied since its reset. The tests read the table's records and the driver's call log
 * side by side, so they show both what was kept and what was sent. Build comes before any store,
 * because a slot without a module ignores stores.
 */
#include "core/CardTable.h"

#include <gtest/gtest.h>

#include "support/RecordingDriver.h"

namespace pavo {
namespace {

// The driver is declared before the table that refers to it, so it is constructed first and
// destroyed last.
class CardTableTest : public ::testing::Test {
protected:
    RecordingDriver driver;
    CardTable table{driver};

    // One pulse mode call is made for each apply of axis settings, so this count tells how often
    // settings went out.
    size_t SettingCalls() const { return driver.CallsTo("kv4mx_set_pulse_mode").size(); }
};

TEST_F(CardTableTest, BuildsOneRecordPerModuleIndexedBySlot) {
    driver.SetModules({3, 1});
    kv4mx_range range{2000, 10, 20, 3000, 1, 4000};
    driver.SetRange(range);
    driver.SetOutputs("kv4mx_get_out1_status", {1});
    table.Build(2);

    EXPECT_EQ(table.GetModuleCount(), 2);
    // Slots keeps the scan order, while the records are reached by slot number: Record(3) is the
    // module scanned first.
    EXPECT_EQ(table.Slots(), (std::vector<uint8_t>{3, 1}));
    for (uint32_t slot = 0; slot < 8; ++slot) {
        EXPECT_EQ(table.HasModule(slot), slot == 1 || slot == 3) << slot;
    }
    const CardRecord& r = table.Record(3);
    for (int axis = 0; axis < 4; ++axis) {
        EXPECT_EQ(r.axes[axis].servoOn, 1);
        EXPECT_EQ(r.axes[axis].encoderMode, 3);
        EXPECT_EQ(r.axes[axis].softLimitMinus, -1000000);
        EXPECT_EQ(r.motion[axis].range, (RangeSettings{2000, 10, 20, 3000, 1, 4000}));
        EXPECT_EQ(r.motion[axis].driveSpeed, 50000);
    }
    EXPECT_EQ(r.interp.startSpeed, 5000);
    // Each axis's range is asked with the slot and that axis's own mask.
    const auto ranges = driver.CallsTo("kv4mx_get_range_settings");
    // Two modules with four axes each give 8 calls. Index 3 is the last axis of slot 3 (mask 8),
    // and index 7 the last axis of slot 1.
    ASSERT_EQ(ranges.size(), 8u);
    EXPECT_EQ(ranges[0].args, (std::vector<int64_t>{3, 1}));
    EXPECT_EQ(ranges[3].args, (std::vector<int64_t>{3, 8}));
    EXPECT_EQ(ranges[7].args, (std::vector<int64_t>{1, 8}));
}

TEST_F(CardTableTest, ServoStateIsOnOnlyForAnOutputOfOne) {
    driver.SetModules({1});
    // An output of 2 is not zero but still reads as off, so the state is a comparison with 1 and
    // not a test for nonzero.
    driver.SetOutputs("kv4mx_get_out1_status", {2});
    table.Build(1);
    EXPECT_EQ(table.Record(1).axes[0].servoOn, 0);
}

TEST_F(CardTableTest, InvalidScannedIndexEndsTheScan) {
    driver.SetModules({1, 3});
    // This result stops the whole scan after one call, so slot 3 is not reached. The -201 in the
    // next test drops one module and lets the scan go on.
    driver.QueueResults("kv4mx_get_cardinfo", {-202});
    table.Build(2);
    EXPECT_TRUE(table.Slots().empty());
    EXPECT_TRUE(driver.CallsTo("kv4mx_get_range_settings").empty());
    EXPECT_EQ(driver.CallsTo("kv4mx_get_cardinfo").size(), 1u);
}

TEST_F(CardTableTest, ModuleWithoutAValidSlotIsLeftOut) {
    struct Case {
        const char* what;
        std::vector<uint8_t> modules;
        std::vector<int16_t> results;
        std::vector<uint8_t> slots;
    };
    // In each row the module in slot 5, or the first one in slot 4, must survive. The repeated
    // slot is read once, so its ranges take 4 calls and not 8.
    const Case cases[] = {
        {"failing card information", {2, 5}, {-201, 0}, {5}},
        {"slot above 7", {9, 5}, {}, {5}},
        {"slot reported twice", {4, 4}, {}, {4}},
    };
    for (const Case& c : cases) {
        // Each case has its own driver and table, so queued results and logged calls do not carry
        // over from the fixture or the previous row.
        RecordingDriver d;
        d.SetModules(c.modules);
        if (!c.results.empty())
            d.QueueResults("kv4mx_get_cardinfo", c.results);
        CardTable t(d);
        t.Build(static_cast<int>(c.modules.size()));
        EXPECT_EQ(t.Slots(), c.slots) << c.what;
        EXPECT_EQ(d.CallsTo("kv4mx_get_range_settings").size(), 4 * c.slots.size()) << c.what;
    }
}

TEST_F(CardTableTest, StoreAfterResetAppliesOnceThenOnlyOnChange) {
    driver.SetModules({1});
    table.Build(1);
    AxisSettings s;
    // Axis 2 is a mask, not an index: it names the second axis, found at axes[1] in the record.
    table.GetAxisSettings(1, 2, s);

    table.StoreAxisSettings(1, 2, s);  // identical, but never applied since the reset
    EXPECT_EQ(SettingCalls(), 1u);
    EXPECT_EQ(table.Record(1).axes[1].applied, 1);

    table.StoreAxisSettings(1, 2, s);  // identical again: nothing sent
    EXPECT_EQ(SettingCalls(), 1u);

    s.servoOn = 1;  // a field the apply does not send still counts as a change
    table.StoreAxisSettings(1, 2, s);
    EXPECT_EQ(SettingCalls(), 2u);
    EXPECT_EQ(table.Record(1).axes[1].servoOn, 1);

    // The reset puts back the default settings and clears the applied flag, so the next store
    // would be sent even if nothing differed.
    table.ResetAxisSettings(1);
    EXPECT_EQ(table.Record(1).axes[1].applied, 0);
    EXPECT_EQ(table.Record(1).axes[1].servoOn, 0);
}

TEST_F(CardTableTest, StoreWithOnlyUncomparedFieldsChangedKeepsTheTable) {
    driver.SetModules({1});
    table.Build(1);
    // Set directly in the record, so that a store which wrongly goes through shows up as this flag
    // falling back to 0.
    table.Record(1).motion[0].moving = 1;

    MotionParams m;
    table.GetMotionParams(1, 1, m);
    m.moving = 0;
    m.range.maxSpeed = 7;
    table.StoreMotionParams(1, 1, m);
    EXPECT_EQ(table.Record(1).motion[0].moving, 1);
    EXPECT_NE(table.Record(1).motion[0].range.maxSpeed, 7);

    m.driveSpeed = 1234;  // a compared field: the whole copy goes in
    table.StoreMotionParams(1, 1, m);
    EXPECT_EQ(table.Record(1).motion[0].driveSpeed, 1234);
    EXPECT_EQ(table.Record(1).motion[0].moving, 0);

    InterpParams p;
    table.GetInterpParams(1, p);
    p.moving = 1;
    table.StoreInterpParams(1, p);
    EXPECT_EQ(table.Record(1).interp.moving, 0);
    // With a compared field changed, the same copy that was dropped just before is now accepted.
    p.mainAxis = 4;
    table.StoreInterpParams(1, p);
    EXPECT_EQ(table.Record(1).interp.mainAxis, 4);

    AxisSettings s;
    table.GetAxisSettings(1, 1, s);
    table.StoreAxisSettings(1, 1, s);  // first apply
    s.filterMask = 0x1F;               // masks and `applied` are not compared
    s.intFactorMask = 0x80;
    // What forces a resend is the flag in the table's record, not the one in the caller's copy, so
    // clearing it here sends nothing.
    s.applied = 0;
    table.StoreAxisSettings(1, 1, s);
    EXPECT_EQ(table.Record(1).axes[0].filterMask, 0);
    EXPECT_EQ(SettingCalls(), 1u);
}

TEST_F(CardTableTest, MaskWithSeveralBitsAddressesTheLowest) {
    driver.SetModules({1});
    table.Build(1);
    MotionParams m;
    // Mask 6 is binary 110, whose lowest set bit is 2, so both the read and the store use index 1
    // and leave index 2 at its default.
    table.GetMotionParams(1, 6, m);
    m.accel = 4321;
    table.StoreMotionParams(1, 6, m);
    EXPECT_EQ(table.Record(1).motion[1].accel, 4321);
    EXPECT_EQ(table.Record(1).motion[2].accel, 80000);

    AxisSettings s;
    // Mask 12 is binary 1100; the lowest set bit is 4, which is index 2.
    table.GetAxisSettings(1, 12, s);
    s.pulseMode = 4;
    table.StoreAxisSettings(1, 12, s);
    EXPECT_EQ(table.Record(1).axes[2].pulseMode, 4);
    const auto calls = driver.CallsTo("kv4mx_set_pulse_mode");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[1], 12);  // the driver is given the mask as it stands
}

TEST_F(CardTableTest, StoresForASlotWithoutModuleDoNothing) {
    driver.SetModules({1});
    table.Build(1);
    // Build has already made driver calls, and they must go before the check that the stores make
    // none.
    driver.ClearCalls();
    AxisSettings s;
    s.pulseMode = 2;
    table.StoreAxisSettings(2, 1, s);
    table.StoreAxisSettings(1, 0, s);  // no axis named
    MotionParams m;
    m.accel = 1;
    table.StoreMotionParams(2, 1, m);
    EXPECT_TRUE(driver.Calls().empty()) << driver.Dump();
    EXPECT_EQ(table.Record(2).axes[0].pulseMode, 0);
    EXPECT_EQ(table.Record(2).motion[0].accel, 80000);
    EXPECT_EQ(table.Record(1).axes[0].pulseMode, 0);
}

// Changes the uncompared fields together, then adds one compared field to the same record. The
// second settings record starts fresh because the first already differs and could no longer show
// the effect of filterDelay.
TEST(CardTableEquality, IgnoresExactlyTheUncomparedFields) {
    AxisSettings a, b;
    b.filterMask = 3;
    b.intFactorMask = 9;
    b.applied = 1;
    EXPECT_TRUE(CardTable::EqualAxisSettings(a, b));
    b.intHomeFinished = 1;
    EXPECT_FALSE(CardTable::EqualAxisSettings(a, b));
    AxisSettings c;
    c.filterDelay = 1;
    EXPECT_FALSE(CardTable::EqualAxisSettings(a, c));

    MotionParams m, n;
    n.moving = 1;
    n.range.minAcc = 5;
    EXPECT_TRUE(CardTable::EqualMotionParams(m, n));
    n.mpgRatio = 2;
    EXPECT_FALSE(CardTable::EqualMotionParams(m, n));
    MotionParams o;
    o.offsetPulses = -1;
    EXPECT_FALSE(CardTable::EqualMotionParams(m, o));

    InterpParams p, q;
    q.moving = 1;
    EXPECT_TRUE(CardTable::EqualInterpParams(p, q));
    q.reserved = 1;
    EXPECT_FALSE(CardTable::EqualInterpParams(p, q));
}

}  // namespace
}  // namespace pavo
