// A capture written by the scope and read back: every channel as it was.
#include "scope/CaptureFile.h"

#include <gtest/gtest.h>

#include "ScopeFixture.h"

namespace pavo {
namespace {

TEST_F(ScopeSimTest, ACaptureWrittenAndReadBackHasEveryChannelOfEverySampleAsItWas) {
    // The middle position is left without an axis, so that the file has a gap to close up.
    Follow({X, 0, Z});
    ASSERT_EQ(0, sim.Driver().kv4mx_servo_on(kSlot, Z, 1, 0));
    RunFor(50);
    trigger.Arm(buffer, 100000, 100000);
    ASSERT_EQ(0, sim.Driver().kv4mx_s_move(kSlot, X, 1000, 20000, 400000, 400000, 30000, 0));
    ASSERT_EQ(0, sim.Driver().kv4mx_t_move(kSlot, Z, 1000, 30000, 100000, 100000, -20000, 0));
    ASSERT_TRUE(RunUntilCaptured());
    // The empty label matches the unused middle position. No "trigger" note is passed, so asking
    // for one later must give nothing.
    const std::string text =
        ScopeCsv::Write(buffer, trigger.StartSeq(), trigger.EndSeq(), {"X", "", "Z"},
                        {{"module slot", "1"}, {"sample period", "10 ms"}});
    std::string error;
    const auto file = CaptureFile::Read(text, error);
    ASSERT_TRUE(file) << error;
    EXPECT_EQ(file->About("sample period"), "10 ms");
    EXPECT_FALSE(file->About("trigger"));
    EXPECT_EQ(file->labels[0], "X");
    EXPECT_EQ(file->labels[1], "Z") << "axes in the file's order";
    // EndSeq is one past the last captured sample, so the difference is the exact count.
    ASSERT_EQ(file->samples.size(), trigger.EndSeq() - trigger.StartSeq());
    // Times in the file count from the capture's first sample, so this start is taken off each
    // buffer time before comparing.
    const int64_t t0 = buffer.BySeq(trigger.StartSeq()).timeUs;
    for (size_t i = 0; i < file->samples.size(); ++i) {
        const ScopeSample& was = buffer.BySeq(trigger.StartSeq() + i);
        const ScopeSample& is = file->samples[i];
        ASSERT_EQ(is.timeUs, was.timeUs - t0);
        // Pairs of buffer position and file position: X stays at 0, while Z moves from 2 to 1
        // because the unused axis has no place in the file.
        for (const auto& [from, to] : {std::pair{0, 0}, std::pair{2, 1}}) {
            for (int c = 0; c < kScopeChannels; ++c) {
                const auto channel = static_cast<ScopeChannel>(c);
                ASSERT_EQ(ChannelValue(is.axes[size_t(to)], channel),
                          ChannelValue(was.axes[size_t(from)], channel))
                    << i << " " << ChannelInfo(channel).name;
            }
            const AxisReading &a = was.axes[size_t(from)], &b = is.axes[size_t(to)];
            // Only these two input bits are compared, so a difference in any other bit does not
            // fail the test.
            ASSERT_EQ(b.inputs & (KV4MX_DI_INP | KV4MX_DI_EMERGENCY),
                      a.inputs & (KV4MX_DI_INP | KV4MX_DI_EMERGENCY))
                << i << ": INP and EMG";
            ASSERT_EQ(b.Has(scope_read::Done), a.Has(scope_read::Done)) << i;
            ASSERT_EQ(b.done, a.done) << i;
            ASSERT_EQ(b.finishStatus, a.finishStatus) << i;
        }
    }
    EXPECT_EQ(file->samples.back().axes[1].done, 1) << "the move was done at the end";
}

TEST(CaptureFile, RefusesColumnsTheScopeNeverWrites) {
    std::string error;
    EXPECT_FALSE(CaptureFile::Read("time (s),X torque (Nm)\n0,1\n", error));
    EXPECT_NE(error.find("\"X torque (Nm)\""), std::string::npos) << error;
    // Each heading brings in a new axis, A to D, which is one more than the three allowed.
    EXPECT_FALSE(CaptureFile::Read("time (s),A DRV,B DRV,C DRV,D DRV\n0,0,0,0,0\n", error));
    EXPECT_NE(error.find("more than 3 axes"), std::string::npos) << error;
}

}  // namespace
}  // namespace pavo
