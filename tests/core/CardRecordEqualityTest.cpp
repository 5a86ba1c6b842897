// Which fields of each card-table record a store compares: every field once, changed alone.
// A field left out of the comparison would have its edits never stored, nor saved.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "core/CardTable.h"

namespace pavo {
namespace {

// A new field makes these fail: add it to the table of its record below.
static_assert(sizeof(AxisSettings) == 136);
// 92 bytes is room for 23 four-byte values, and the motion table below has 23 cases, counting the
// six range fields one by one.
static_assert(sizeof(MotionParams) == 92);
// 84 bytes is room for 21 four-byte values, matching the 21 cases of the interpolation table.
static_assert(sizeof(InterpParams) == 84);

// One row of a record's table: how to alter a single field, and whether the equality function has
// to notice it. The name only labels a failure.
template <class Record>
struct FieldCase {
    const char* name;
    std::function<void(Record&)> change;
    bool compared;
};

// A change that moves the field away from its default and from every other case's value.
template <class Record, auto Field>
FieldCase<Record> Changed(const char* name, bool compared = true) {
    // The field is a template argument, so the lambda captures nothing and one helper serves
    // fields of different types. It takes direct members only; a field of a nested struct needs
    // its own change function.
    return {name,
            [](Record& r) {
                // Adding 7 promotes a narrow field to int, and the cast brings it back to its own
                // type. A field at 0 becomes 7, and a byte at 250 wraps to 1, so the value differs
                // from the start either way. A bool that starts as true would stay true.
                r.*Field = static_cast<std::remove_reference_t<decltype(r.*Field)>>(r.*Field + 7);
            },
            compared};
}

// Takes the equality function as a pointer so the three record types share one loop. A field
// missing from the table is simply not checked, which is why the size assertions above matter.
template <class Record>
void ExpectEachFieldAlone(const std::vector<FieldCase<Record>>& cases,
                          bool (*equal)(const Record&, const Record&)) {
    const Record base;
    for (const FieldCase<Record>& c : cases) {
        // A fresh copy for each case keeps changes from adding up. Otherwise one compared field
        // would make every later case unequal and hide a field that is ignored.
        Record changed = base;
        c.change(changed);
        // The expectation is the inverse of the flag: changing a compared field must make the
        // records unequal, and changing an uncompared one must leave them equal.
        EXPECT_EQ(equal(base, changed), !c.compared) << c.name;
        // Swapping the arguments catches a comparison that treats its two sides differently.
        EXPECT_EQ(equal(changed, base), !c.compared) << c.name << " (other way round)";
    }
}

TEST(CardRecordEquality, AxisSettingsCompareEveryFieldButTheMasksAndApplied) {
    using A = AxisSettings;
    // Three of the 35 cases are marked as not compared: the two masks and the applied flag. The
    // spare fields and the servo state are compared like the others, so an edit to one of them
    // alone counts as a change.
    ExpectEachFieldAlone<A>(
        {
            Changed<A, &A::pulseMode>("pulseMode"),
            Changed<A, &A::encoderMode>("encoderMode"),
            Changed<A, &A::limitLogic>("limitLogic"),
            Changed<A, &A::homeLogic>("homeLogic"),
            Changed<A, &A::nearHomeLogic>("nearHomeLogic"),
            Changed<A, &A::indexLogic>("indexLogic"),
            Changed<A, &A::softLimitEnable>("softLimitEnable"),
            Changed<A, &A::softLimitSource>("softLimitSource"),
            Changed<A, &A::softLimitPlus>("softLimitPlus"),
            Changed<A, &A::softLimitMinus>("softLimitMinus"),
            Changed<A, &A::alarmEnable>("alarmEnable"),
            Changed<A, &A::alarmLogic>("alarmLogic"),
            Changed<A, &A::inpEnable>("inpEnable"),
            Changed<A, &A::inpLogic>("inpLogic"),
            Changed<A, &A::spare1>("spare1"),
            Changed<A, &A::spare2>("spare2"),
            Changed<A, &A::servoOn>("servoOn"),
            Changed<A, &A::filterEmgLmtOrgSd>("filterEmgLmtOrgSd"),
            Changed<A, &A::filterIndex>("filterIndex"),
            Changed<A, &A::filterInpAlm>("filterInpAlm"),
            Changed<A, &A::filterExp>("filterExp"),
            Changed<A, &A::filterIn3>("filterIn3"),
            Changed<A, &A::filterDelay>("filterDelay"),
            Changed<A, &A::filterMask>("filterMask", false),
            Changed<A, &A::intPulseUp>("intPulseUp"),
            Changed<A, &A::intPosGeCompMinus>("intPosGeCompMinus"),
            Changed<A, &A::intPosLtCompMinus>("intPosLtCompMinus"),
            Changed<A, &A::intPosLtCompPlus>("intPosLtCompPlus"),
            Changed<A, &A::intPosGeCompPlus>("intPosGeCompPlus"),
            Changed<A, &A::intConstSpeedEnd>("intConstSpeedEnd"),
            Changed<A, &A::intConstSpeedStart>("intConstSpeedStart"),
            Changed<A, &A::intDriveFinished>("intDriveFinished"),
            Changed<A, &A::intHomeFinished>("intHomeFinished"),
            Changed<A, &A::intFactorMask>("intFactorMask", false),
            Changed<A, &A::applied>("applied", false),
        },
        &CardTable::EqualAxisSettings);
}

TEST(CardRecordEquality, MotionParamsCompareEveryFieldButMovingAndTheRange) {
    using M = MotionParams;
    // Builds the cases for the nested range, which Changed cannot reach with a single member
    // pointer. The field pointer is captured by value because the stored function runs after this
    // helper has returned. All six come out as not compared.
    const auto range = [](const char* name, int32_t RangeSettings::*field) {
        return FieldCase<M>{name, [field](M& m) { m.range.*field += 7; }, false};
    };
    // A change in the moving flag or in the range alone must leave two records equal. The offset
    // and the three mpg fields do count.
    ExpectEachFieldAlone<M>(
        {
            Changed<M, &M::startSpeed>("startSpeed"),
            Changed<M, &M::driveSpeed>("driveSpeed"),
            Changed<M, &M::accel>("accel"),
            Changed<M, &M::decel>("decel"),
            Changed<M, &M::jerk>("jerk"),
            Changed<M, &M::decelRate>("decelRate"),
            Changed<M, &M::outputPulses>("outputPulses"),
            Changed<M, &M::homeMode>("homeMode"),
            Changed<M, &M::homeSpeed>("homeSpeed"),
            Changed<M, &M::speedProfile>("speedProfile"),
            Changed<M, &M::accDecAsym>("accDecAsym"),
            Changed<M, &M::driveMode>("driveMode"),
            Changed<M, &M::offsetPulses>("offsetPulses"),
            Changed<M, &M::moving>("moving", false),
            range("range.maxJerk", &RangeSettings::maxJerk),
            range("range.minJerk", &RangeSettings::minJerk),
            range("range.minAcc", &RangeSettings::minAcc),
            range("range.maxAcc", &RangeSettings::maxAcc),
            range("range.minSpeed", &RangeSettings::minSpeed),
            range("range.maxSpeed", &RangeSettings::maxSpeed),
            Changed<M, &M::mpgMinSpeed>("mpgMinSpeed"),
            Changed<M, &M::mpgMaxFreq>("mpgMaxFreq"),
            Changed<M, &M::mpgRatio>("mpgRatio"),
        },
        &CardTable::EqualMotionParams);
}

TEST(CardRecordEquality, InterpParamsCompareEveryFieldButMoving) {
    using P = InterpParams;
    // Only the moving flag is left out here. The reserved field is compared, so a store that
    // changes nothing else still goes through.
    ExpectEachFieldAlone<P>(
        {
            Changed<P, &P::interpMode>("interpMode"),
            Changed<P, &P::accMode>("accMode"),
            Changed<P, &P::arcDirection>("arcDirection"),
            Changed<P, &P::accDecAsym>("accDecAsym"),
            Changed<P, &P::finishPoint1>("finishPoint1"),
            Changed<P, &P::finishPoint2>("finishPoint2"),
            Changed<P, &P::finishPoint3>("finishPoint3"),
            Changed<P, &P::centerPoint1>("centerPoint1"),
            Changed<P, &P::centerPoint2>("centerPoint2"),
            Changed<P, &P::mainAxis>("mainAxis"),
            Changed<P, &P::secondAxis>("secondAxis"),
            Changed<P, &P::thirdAxis>("thirdAxis"),
            Changed<P, &P::startSpeed>("startSpeed"),
            Changed<P, &P::driveSpeed>("driveSpeed"),
            Changed<P, &P::accel>("accel"),
            Changed<P, &P::decel>("decel"),
            Changed<P, &P::jerk>("jerk"),
            Changed<P, &P::decelRate>("decelRate"),
            Changed<P, &P::offsetPulses>("offsetPulses"),
            Changed<P, &P::moving>("moving", false),
            Changed<P, &P::reserved>("reserved"),
        },
        &CardTable::EqualInterpParams);
}

}  // namespace
}  // namespace pavo
