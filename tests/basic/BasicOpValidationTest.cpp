// Validation of the parameter edits as the user types, one keystroke at a time.
#include <gtest/gtest.h>

#include <string>

#include "basic/BasicOpFixture.h"
#include "platform/testing/Robot.h"

namespace pavo::test {
namespace {

using D = BasicOpDialog;

using Field = int64_t (*)(const MotionParams&);
int64_t SV(const MotionParams& p) {
    return p.startSpeed;
}
int64_t V(const MotionParams& p) {
    return p.driveSpeed;
}
int64_t A(const MotionParams& p) {
    return p.accel;
}
int64_t Dec(const MotionParams& p) {
    return p.decel;
}
int64_t K(const MotionParams& p) {
    return p.jerk;
}
int64_t L(const MotionParams& p) {
    return p.decelRate;
}
int64_t P(const MotionParams& p) {
    return p.outputPulses;
}
int64_t AO(const MotionParams& p) {
    return p.offsetPulses;
}
int64_t HV(const MotionParams& p) {
    return p.homeSpeed;
}
int64_t Freq(const MotionParams& p) {
    return p.mpgMaxFreq;
}
int64_t Ratio(const MotionParams& p) {
    return p.mpgRatio;
}

enum Setup { kT, kTAsym, kSAsym, kMpg };

struct EditCase {
    Setup setup;
    int edit;
    const char* written;  // written from code first (validated like any change), or nullptr
    bool clear;           // select all and delete first
    const char* keys;     // then typed
    const char* text;     // what the edit holds afterwards
    Field field;
    int64_t stored;
    int beeps;
    int64_t mpgMinSpeed;  // -1: not checked
};

// Defaults: SV 10000, V 50000, A and D 80000, K and L 500000, P 1000000, AO 0, HV 8000,
// MPG 500 Hz ratio 1 (minimum 1000). Ranges of the recording driver: speed 1..4000000,
// acceleration 125..500000000, jerk 954..2000000000.
const EditCase kCases[] = {
    // Lenient edits: anything reads as a number, out of range clamps to the bound crossed.
    {kT, D::kEditSV, nullptr, true, "", "1", SV, 1, 1, -1},
    {kT, D::kEditSV, nullptr, false, "5", "100005", SV, 100005, 0, -1},
    {kT, D::kEditSV, nullptr, false, "000", "4000000", SV, 4000000, 1, -1},
    {kT, D::kEditSV, nullptr, false, "x-", "10000", SV, 10000, 0, -1},  // digits only
    {kT, D::kEditV, nullptr, false, "00", "4000000", V, 4000000, 1, -1},
    {kT, D::kEditA, nullptr, false, "\b\b\b", "125", A, 125, 1, -1},
    {kTAsym, D::kEditD, nullptr, false, "0000", "500000000", Dec, 500000000, 1, -1},
    {kT, D::kEditHV, nullptr, true, "", "1", HV, 1, 1, -1},
    // Strict unsigned with clamping: not a number restores the stored value.
    {kSAsym, D::kEditK, nullptr, true, "", "500000", K, 500000, 1, -1},
    {kSAsym, D::kEditK, nullptr, false, "0000", "2000000000", K, 2000000000, 1, -1},
    {kSAsym, D::kEditK, nullptr, false, "\b\b\b", "954", K, 954, 1, -1},
    {kSAsym, D::kEditL, nullptr, true, "", "500000", L, 500000, 1, -1},
    {kSAsym, D::kEditL, nullptr, false, "1", "5000001", L, 5000001, 0, -1},
    // P: a positive signed 32-bit count, else 1.
    {kT, D::kEditP, "0", false, "", "1", P, 1, 1, -1},
    {kT, D::kEditP, "3000000000", false, "", "1", P, 1, 1, -1},
    {kT, D::kEditP, nullptr, false, "000", "1000000000", P, 1000000000, 0, -1},
    {kT, D::kEditP, nullptr, false, "0000", "1", P, 1, 1, -1},
    {kT, D::kEditP, nullptr, false, "x", "1000000", P, 1000000, 1, -1},
    {kT, D::kEditP, nullptr, true, "", "1000000", P, 1000000, 1, -1},
    // AO: signed 16 bits.
    {kT, D::kEditAO, "3276", false, "8", "32767", AO, 32767, 1, -1},
    {kT, D::kEditAO, "-3276", false, "9", "-32768", AO, -32768, 1, -1},
    {kT, D::kEditAO, "-12", false, "", "-12", AO, -12, 0, -1},
    {kT, D::kEditAO, nullptr, false, "-", "0", AO, 0, 1, -1},
    {kT, D::kEditAO, "12", false, "a", "12", AO, 12, 1, -1},
    {kT, D::kEditAO, "12", true, "", "12", AO, 12, 1, -1},
    // MPG settings: refused values bring the stored one back, no clamping.
    {kT, D::kEditMpgFreq, nullptr, false, "1", "500", Freq, 500, 1, 1000},
    {kT, D::kEditMpgFreq, nullptr, false, "\b", "50", Freq, 50, 0, 100},
    {kT, D::kEditMpgFreq, nullptr, false, "\b\b", "50", Freq, 50, 1, 100},
    {kT, D::kEditMpgFreq, nullptr, false, "0", "5000", Freq, 5000, 0, 10000},
    {kT, D::kEditMpgRatio, nullptr, false, "0000", "10000", Ratio, 10000, 0, 10000000},
    {kT, D::kEditMpgRatio, nullptr, false, "00000", "10000", Ratio, 10000, 1, 10000000},
    {kT, D::kEditMpgRatio, nullptr, false, "a", "1", Ratio, 1, 1, 1000},
    {kT, D::kEditMpgRatio, nullptr, true, "", "1", Ratio, 1, 1, 1000},
    // V in MPG mode: nothing below the MPG minimum (1000), the stored V comes back.
    {kMpg, D::kEditV, nullptr, false, "\b", "1000", V, 1000, 1, 1000},
    {kMpg, D::kEditV, nullptr, true, "", "1000", V, 1000, 1, 1000},
    {kMpg, D::kEditV, nullptr, false, "0", "10000", V, 10000, 0, 1000},
    {kMpg, D::kEditV, nullptr, false, "0000", "4000000", V, 4000000, 1, 1000},
};

class BasicOpValidation : public BasicOpFixture {};

TEST_F(BasicOpValidation, EditsCheckEveryKeystroke) {
    for (const EditCase& c : kCases) {
        SCOPED_TRACE(testing::Message()
                     << "edit " << c.edit << " written " << (c.written ? c.written : "-")
                     << " clear " << c.clear << " keys '" << c.keys << "'");
        MotionParams& p = TableParams();
        p = MotionParams{};
        p.range = {2000000000, 954, 125, 500000000, 1, 4000000};
        p.speedProfile = c.setup == kSAsym ? 2 : 1;
        p.accDecAsym = c.setup == kTAsym || c.setup == kSAsym ? 1 : 0;
        p.driveMode = c.setup == kMpg ? 2 : 0;
        Run([&](D& d) {
            ASSERT_TRUE(d.IsItemEnabled(c.edit));
            prompts.Clear();
            if (c.written != nullptr)
                d.SetItemText(c.edit, c.written);
            if (c.clear)
                pf::Robot::ClearEdit(d, c.edit);
            pf::Robot::Type(d, c.edit, c.keys);
            EXPECT_EQ(d.GetItemText(c.edit), c.text);
            EXPECT_EQ(c.field(d.m_Params), c.stored);
            EXPECT_EQ(prompts.Beeps(), c.beeps);
            if (c.mpgMinSpeed >= 0) {
                EXPECT_EQ(d.m_Params.mpgMinSpeed, c.mpgMinSpeed);
            }
            EXPECT_TRUE(prompts.Messages().empty());
            EXPECT_EQ(Calls(), "");  // validation never calls the driver
        });
    }
}

TEST_F(BasicOpValidation, ReadingTheEditsBackTakesThemAsTheyStand) {
    Run([&](D& d) {
        pf::Robot::Type(d, D::kEditSV, "1");
        d.m_Params.startSpeed = 0;
        d.UpdateParams(D::Towards::Params);
        EXPECT_EQ(d.m_Params.startSpeed, 100001);
        // In MPG mode the V edit stands for the MPG minimum.
        d.m_Params.driveMode = 2;
        d.m_Params.driveSpeed = 7;
        d.UpdateParams(D::Towards::Params);
        EXPECT_EQ(d.m_Params.mpgMinSpeed, 50000);
        EXPECT_EQ(d.m_Params.driveSpeed, 7);
    });
}

// A corrected value is written once: it never bounces between two rules that refuse it.
TEST_F(BasicOpValidation, MpgMinimumAboveTheSpeedRangeClampsOnceAtOpening) {
    MotionParams& p = TableParams();
    p.driveMode = 2;
    p.mpgMaxFreq = 5000;
    p.mpgRatio = 10000;
    p.mpgMinSpeed = 100000000;  // above the highest speed, 4000000
    Run([&](D& d) {
        EXPECT_EQ(d.GetItemText(D::kEditV), "4000000");
        EXPECT_EQ(d.m_Params.driveSpeed, 4000000);
    });
    EXPECT_EQ(prompts.Beeps(), 1);
}

TEST_F(BasicOpValidation, StoredSpeedBelowTheMpgMinimumIsRestoredOnce) {
    // A driver that takes an MPG set-up with a drive velocity under the minimum.
    TableParams().driveSpeed = 500;
    Run([&](D& d) {
        d.SendClick(D::kRadioMpg);
        ASSERT_EQ(d.m_Params.driveMode, 2);
        prompts.Clear();
        pf::Robot::Type(d, D::kEditV, "\b");  // 50: below 1000, the stored 500 comes back
        EXPECT_EQ(d.GetItemText(D::kEditV), "500");
        EXPECT_EQ(d.m_Params.driveSpeed, 500);
        EXPECT_EQ(prompts.Beeps(), 1);
        // Leaving MPG shows the stored speed without a beep.
        d.SendClick(D::kRadioContinuous);
        EXPECT_EQ(d.GetItemText(D::kEditV), "500");
        EXPECT_EQ(prompts.Beeps(), 1);
    });
}

}  // namespace
}  // namespace pavo::test
