// The capture trigger over scripted samples: which sample starts and which ends a capture.
#include <gtest/gtest.h>

#include <string>

#include "scope/CaptureTrigger.h"

namespace pavo {
namespace {

// One character per 10 ms sample of axis 0 (and, after a '|', axis 1): '.' idle and done,
// 'D' driving, 'd' DRV low but not yet done, '?' the inputs could not be read (done unknown).
void PushScript(ScopeBuffer& buffer, CaptureTrigger* trigger, const std::string& script,
                int64_t& nowUs) {
    // A script without a bar leaves the second line empty, and axis 1 then keeps its default
    // reading throughout.
    const size_t bar = script.find('|');
    const std::string a = script.substr(0, bar);
    const std::string b = bar == std::string::npos ? std::string() : script.substr(bar + 1);
    // The first line sets the number of samples; where the second is shorter, axis 1 has nothing
    // set for the rest.
    for (size_t i = 0; i < a.size(); ++i) {
        ScopeSample s;
        s.timeUs = nowUs;
        nowUs += 10000;
        for (int axis = 0; axis < 2; ++axis) {
            const std::string& line = axis == 0 ? a : b;
            if (i >= line.size()) {
                continue;
            }
            AxisReading& r = s.axes[static_cast<size_t>(axis)];
            const char c = line[i];
            // For '?' the inputs and done fields below are still zero but not marked valid. A
            // trigger that ignored the marks would take D?D for a fall and a new rise.
            r.valid = c == '?'
                          ? uint8_t(scope_read::Command)
                          : uint8_t(scope_read::Command | scope_read::Inputs | scope_read::Done);
            r.inputs = c == 'D' ? scope_input::Drive : 0;
            r.done = c == '.' ? 1 : 0;
        }
        buffer.Push(s);
        // Without a trigger the samples are only stored, which serves for those from before arming
        // and for a late look.
        if (trigger != nullptr) {
            trigger->Observe(buffer);
        }
    }
}

// Indexes count through both scripts: with "..." before and "..DDDD....." after, the first D is
// sample 5. The end is one past the last sample kept, so a finish at 9 with a 20 ms tail keeps 10
// and 11 and ends at 12.
struct Case {
    const char* name;
    const char* before;  // pushed before arming
    const char* after;
    int64_t trigger, finish, end;  // indexes into all samples; -1: not reached
};

TEST(CaptureTrigger, FiresOnTheRisingSampleAndEndsATailAfterTheMoveIsDone) {
    // Pre-trigger 20 ms, tail 20 ms.
    const Case cases[] = {
        {"a plain move", "...", "..DDDD.....", 5, 9, 12},
        {"armed during a move: the next rise counts", "..DD", "DD...DD.....", 9, 11, 14},
        {"an unreadable sample neither ends nor restarts it", "..", "DD??DD....", 2, 8, 11},
        {"DRV low but not done yet is still the move", ".", "DDddd....", 1, 6, 9},
        {"the second axis rising fires it; the first ends it later", "..", "..DDDDD.....|.DD.....",
         3, 9, 12},
        {"never moving never fires", ".", "..........", -1, -1, -1},
        {"the move not yet over", ".", "DDDDDD", 1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopeBuffer buffer(100);
        CaptureTrigger trigger;
        int64_t now = 0;
        // The clock value is passed by reference and runs on into the second script, so the time
        // stamps have no jump at the arming.
        PushScript(buffer, nullptr, c.before, now);
        trigger.Arm(buffer, 20000, 20000);
        PushScript(buffer, &trigger, c.after, now);
        if (c.trigger < 0) {
            EXPECT_EQ(trigger.GetState(), CaptureTrigger::State::Armed);
            continue;
        }
        ASSERT_NE(trigger.GetState(), CaptureTrigger::State::Armed);
        EXPECT_EQ(trigger.TriggerSeq(), static_cast<uint64_t>(c.trigger));
        // Two samples of 10 ms before the trigger, but never before sample 0: a trigger at 1 would
        // give -1 and is held at 0.
        EXPECT_EQ(trigger.StartSeq(), static_cast<uint64_t>(std::max<int64_t>(0, c.trigger - 2)))
            << "20 ms of pre-trigger";
        // The trigger has fired but the script stops mid-move, so the state must stay at
        // Recording.
        if (c.finish < 0) {
            EXPECT_EQ(trigger.GetState(), CaptureTrigger::State::Recording);
            continue;
        }
        EXPECT_EQ(trigger.FinishSeq(), static_cast<uint64_t>(c.finish));
        if (c.end < 0) {
            continue;
        }
        ASSERT_TRUE(trigger.Captured());
        EXPECT_EQ(trigger.EndSeq(), static_cast<uint64_t>(c.end));
    }
}

TEST(CaptureTrigger, ALateLookMissesNoEdgeAndAnOverwrittenStartMovesUp) {
    ScopeBuffer buffer(8);
    CaptureTrigger trigger;
    int64_t now = 0;
    // One second of pre-trigger is far more than the buffer holds, so the capture wants to start
    // at the very first sample.
    trigger.Arm(buffer, 1000000, 10000);
    PushScript(buffer, nullptr, "..DDD.", now);  // pushed while nobody looked
    // A single look has to walk all six samples and find both the rise at 2 and the finish at 5.
    trigger.Observe(buffer);
    EXPECT_EQ(trigger.TriggerSeq(), 2u);
    EXPECT_EQ(trigger.FinishSeq(), 5u);
    PushScript(buffer, nullptr, ".....", now);  // the buffer wraps past the capture's start
    trigger.Observe(buffer);
    ASSERT_TRUE(trigger.Captured());
    // After eleven samples the buffer of eight holds 3 to 10. The start at 0 is gone, and even the
    // trigger sample 2, so the start moves up to 3.
    EXPECT_EQ(trigger.StartSeq(), buffer.FirstSeq());
}

TEST(ScopeBuffer, KeepsTheNewestSamplesInOrderAndNamesThemAcrossOverwrites) {
    ScopeBuffer buffer(3);
    for (int i = 0; i < 5; ++i) {
        ScopeSample s;
        // The time stamp equals the sample's number, so each value read back tells which sample it
        // is.
        s.timeUs = i;
        buffer.Push(s);
    }
    ASSERT_EQ(buffer.Size(), 3u);
    EXPECT_EQ(buffer.FirstSeq(), 2u);
    EXPECT_EQ(buffer.EndSeq(), 5u);
    // At counts from the oldest sample held, while BySeq takes the lasting number: after five
    // pushes into three places, At(0) is number 2.
    EXPECT_EQ(buffer.At(0).timeUs, 2);
    EXPECT_EQ(buffer.Newest().timeUs, 4);
    EXPECT_EQ(buffer.BySeq(3).timeUs, 3);
    EXPECT_FALSE(buffer.Holds(1));
    buffer.Clear();
    EXPECT_TRUE(buffer.Empty());
    // An old number therefore cannot come to name a new sample after a clear.
    EXPECT_EQ(buffer.FirstSeq(), 5u) << "numbers go on after a clear";
}

}  // namespace
}  // namespace pavo
