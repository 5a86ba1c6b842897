// The samples as text for a spreadsheet.
#include <gtest/gtest.h>

#include <sstream>

#include "scope/ScopeCsv.h"

namespace pavo {
namespace {

// Builds small sample buffers, writes them as text and parses that text back, comparing header,
// fields and the lines above the table with the samples they came from. The helper fills the first
// and third columns of three samples 10 ms apart, with both kinds of gap in them: a failed speed
// read in the last sample, and no following error in the third column, whose servo is off. The
// remaining tests cover very large numbers and malformed text.
ScopeBuffer ThreeSamples() {
    ScopeBuffer buffer(16);
    for (int i = 0; i < 3; ++i) {
        ScopeSample s;
        s.timeUs = 1000000 + i * 10000;
        AxisReading& r = s.axes[0];
        r.valid = 0x7F;
        r.command = 100 * i - 50;
        r.encoder = 100 * i - 52;
        r.speed = 2500 * i;
        r.acceleration = -125000;
        r.servoOn = 1;
        r.inputs = i == 1 ? (scope_input::Drive | scope_input::Origin) : 0;
        if (i == 2) {
            r.valid &= ~scope_read::Speed;  // a failed read
        }
        // Copied after the speed bit is cleared, so the failed read shows in both columns.
        s.axes[2] = r;
        s.axes[2].servoOn = 0;
        buffer.Push(s);
    }
    return buffer;
}

TEST(ScopeCsv, RoundTripsEveryValueWithUnitsInTheHeaderAndGapsLeftEmpty) {
    const ScopeBuffer buffer = ThreeSamples();
    const std::string text =
        ScopeCsv::Write(buffer, buffer.FirstSeq(), buffer.EndSeq(), {"X", "", "Slot 1 U"});
    std::string error;
    const auto table = ScopeCsv::Parse(text, error);
    ASSERT_TRUE(table) << error;
    // With ten channels this is 1 + 20 + 8 = 29 fields: the time, the traces of both labelled
    // axes, then four more fields for each of them.
    ASSERT_EQ(table->header.size(), 1u + 2 * kScopeChannels + 2 * 4)
        << "the empty label is left out";
    EXPECT_EQ(table->header[0], "time (s)");
    EXPECT_EQ(table->header[1], "X command (pulses)");
    EXPECT_EQ(table->header[3], "X following error (pulses)");
    EXPECT_EQ(table->header[4], "X speed (PPS)");
    EXPECT_EQ(table->header[5], "X acceleration (PPS/s)");
    EXPECT_EQ(table->header[6], "X DRV");
    EXPECT_EQ(table->header[11], "Slot 1 U command (pulses)");
    EXPECT_EQ(table->header[21], "X INP") << "what measures a capture, after the traces";
    EXPECT_EQ(table->header[24], "X finish status");
    EXPECT_EQ(table->header[28], "Slot 1 U finish status");
    ASSERT_EQ(table->rows.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& row = table->rows[i];
        const ScopeSample& s = buffer.At(i);
        EXPECT_DOUBLE_EQ(*row[0], 0.01 * double(i)) << "seconds from the first row";
        for (int c = 0; c < kScopeChannels; ++c) {
            const auto channel = static_cast<ScopeChannel>(c);
            // Both sides are optional values, so a gap has to match a gap and cannot pass as 0.
            EXPECT_EQ(row[1 + c], ChannelValue(s.axes[0], channel)) << ChannelInfo(channel).name;
            EXPECT_EQ(row[1 + kScopeChannels + c], ChannelValue(s.axes[2], channel));
        }
    }
    EXPECT_FALSE(table->rows[2][4].has_value()) << "the failed speed read is an empty field";
    // Field 1 + 10 + 2 = 13 is the following error of the second labelled axis.
    EXPECT_FALSE(table->rows[0][1 + kScopeChannels + 2].has_value())
        << "no following error with the servo off";
    EXPECT_EQ(*table->rows[1][9], 1.0) << "ORG lit in the second sample";
}

TEST(ScopeCsv, WholeNumbersAreWrittenAsIntegersAndWhatItIsOfComesFirst) {
    ScopeBuffer buffer(4);
    ScopeSample s;
    s.timeUs = 5000000;
    AxisReading& r = s.axes[0];
    r.valid = 0x7F;
    r.command = 1000000;
    // Written as a subtraction because 2147483648 does not fit an int. The following error is then
    // 1000000 + 2147483648 = 2148483648, too large for 32 bits.
    r.encoder = -2147483647 - 1;
    r.speed = 2000000000;
    r.acceleration = 500000000;
    r.servoOn = 1;
    buffer.Push(s);
    const std::string text = ScopeCsv::Write(
        buffer, buffer.FirstSeq(), buffer.EndSeq(), {"X", "", ""},
        {{"module slot", "1"}, {"axes", "X"}, {"sample period", "10 ms"}, {"odd", "two\nlines"}});
    // Large values must not fall into exponent form such as 1e+06, which would lose digits.
    EXPECT_EQ(text.find("e+"), std::string::npos) << text;
    const std::string row = text.substr(text.rfind("0.000000,"));
    // Command, encoder, following error (beyond 32 bits), speed, acceleration, five signals;
    // INP, EMG, done and the finish status.
    EXPECT_EQ(row,
              "0.000000,1000000,-2147483648,2148483648,2000000000,500000000,0,0,0,0,0,0,0,0,0\n");
    // Searching backwards from position 0 can match at the very start alone, so this tests that
    // the text begins with these lines. The line break inside "two\nlines" has become a space,
    // which keeps the entry on one line.
    EXPECT_EQ(text.rfind("# module slot: 1\n# axes: X\n# sample period: 10 ms\n# odd: two lines\n"
                         "time (s),",
                         0),
              0u)
        << text;
    std::string error;
    const auto table = ScopeCsv::Parse(text, error);
    ASSERT_TRUE(table) << error;
    ASSERT_EQ(table->about.size(), 4u);
    EXPECT_EQ(table->about[2].first, "sample period");
    EXPECT_EQ(table->about[2].second, "10 ms");
    ASSERT_EQ(table->rows.size(), 1u);
    EXPECT_EQ(*table->rows[0][1], 1000000.0);
}

TEST(ScopeCsv, RefusesTextThatIsNotSuchATable) {
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"", "empty"},
        {"when,x\n1,2\n", "time (s)"},
        {"time (s),X speed (PPS)\n0,1,2\n", "row 2 has 3 fields"},
        {"time (s),X speed (PPS)\n0,fast\n", "\"fast\""},
    };
    // Each message must name what is wrong. Rows are counted with the header as row 1, so the
    // first row of data is row 2.
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ScopeCsv::Parse(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace pavo
