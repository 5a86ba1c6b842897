/*
 * Checks how ConfigFile saves a CardTable and loads it back: the bytes on disk, the messages on
 * failure and the driver calls a load makes. Each test gets its own folder and a table built from
 * a RecordingDriver with modules in slots 1 and 3, while PromptsRecorder gathers the messages. A
 * stored fixture pins the layout of 928 bytes, eight records of 116, where a record's first byte
 * marks the module as present. A load is expected to check the whole file before it touches the
 * table or the modules.
 */
#include "core/ConfigFile.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/CardTable.h"
#include "support/NamedPipe.h"
#include "support/PromptsRecorder.h"
#include "support/RecordingDriver.h"

namespace pavo {
namespace {

namespace fs = std::filesystem;

// Compared character by character, including the line break, the blank that starts the second line
// and the one at the end.
const char* const kIncompatible =
    "The Hardware configuration is not compatible with the Configuration file\n"
    " Please check the CARD ID in KV4MX Modules ";

// A file that cannot be opened gives an empty vector, because the stream iterator is then at its
// end from the start. Callers therefore check the size before they index into the result.
std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// The fixture: modules in slots 1 and 3. Slot 1 X has every field set, soft limits on and
// filter mask 0x0005 with delay 3; slot 1 Y has limit logic high and soft limits off (with
// values in the table that must not reach the file); slot 3 U has pulse mode 5 and soft
// limits on, encoder source, the default limits. Everything else is at its default.
std::vector<uint8_t> Fixture() {
    // The folder comes from the path the compiler was given for this source, so the data folder
    // must still be reachable there when the test runs.
    return ReadBytes(fs::path(__FILE__).parent_path() / "data" / "slots13.bin");
}

// Must agree with slots13.bin field by field, because the save test compares the whole image. A
// change to a value here needs the same change in the data file.
void SetFixtureValues(CardTable& table) {
    AxisSettings& x = table.Record(1).axes[0];
    x.pulseMode = 2;
    x.encoderMode = 1;
    x.limitLogic = 1;
    x.homeLogic = 1;
    x.indexLogic = 1;
    x.softLimitEnable = 1;
    x.softLimitSource = 1;
    x.softLimitPlus = 123456;
    x.softLimitMinus = -654321;
    x.inpEnable = 1;
    x.inpLogic = 1;
    x.spare1 = 7;
    x.spare2 = 9;
    x.alarmEnable = 1;
    // The record holds the mask and its separate flags side by side, so both are set: the two bits
    // of 0x0005 belong to the two flags switched on here.
    x.filterEmgLmtOrgSd = 1;
    x.filterInpAlm = 1;
    x.filterMask = 0x0005;
    x.filterDelay = 3;
    AxisSettings& y = table.Record(1).axes[1];
    y.limitLogic = 1;
    y.softLimitSource = 1;
    y.softLimitPlus = 5;
    y.softLimitMinus = -5;
    AxisSettings& u = table.Record(3).axes[3];
    u.pulseMode = 5;
    u.softLimitEnable = 1;
    u.softLimitSource = 1;
}

class ConfigFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Named after the running test, so tests of this fixture run in parallel do not share a
        // folder. Removing it first clears what an interrupted run may have left.
        dir = fs::path(::testing::TempDir()) /
              ("pavo_config_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = (dir / "KV4MX_Config.bin").string();
        table.Build(2);
        // Stops the test before its body if the data file is missing or has another size, since
        // several bodies write to fixed offsets in it.
        ASSERT_EQ(Fixture().size(), 928u);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The folder's entries, sorted.
    std::vector<std::string> Entries() const {
        // Lists whatever is in the folder, so a temporary file left behind by a save shows up. The
        // iterator promises no order, hence the sort.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Every setting call the apply step makes.
    size_t ApplyCalls() const { return driver.CallsTo("kv4mx_set_pulse_mode").size(); }

    RecordingDriver driver;  // modules in slots 1 and 3
    // Declared after the driver it is built on, because members are constructed in the order of
    // declaration and destroyed in reverse.
    CardTable table{driver};
    PromptsRecorder prompts;
    fs::path dir;
    std::string file;
};

TEST_F(ConfigFileTest, SavesTheTableByteForByte) {
    SetFixtureValues(table);
    ConfigFile::Save(table, file);
    EXPECT_TRUE(prompts.Texts().empty());
    const auto bytes = ReadBytes(file);
    ASSERT_EQ(bytes.size(), 928u);
    EXPECT_EQ(bytes, Fixture());
    EXPECT_EQ(Entries(), std::vector<std::string>{"KV4MX_Config.bin"}) << "nothing beside it";
}

TEST_F(ConfigFileTest, SaveReplacesAnOlderFileWhole) {
    // Longer than an image and filled with another value: writing over the start of the old file
    // would leave 2000 bytes, not 928.
    WriteBytes(file, std::vector<uint8_t>(2000, 0xAB));
    ConfigFile::Save(table, file);
    const auto bytes = ReadBytes(file);
    ASSERT_EQ(bytes.size(), 928u);
    // Offset 116 is the present mark of slot 1 and offset 232 that of slot 2, which holds no
    // module.
    EXPECT_EQ(bytes[1 * 116], 1);
    EXPECT_EQ(bytes[2 * 116], 0);
}

// What sits at the file's name and is not a regular file is left as it is: the new file
// cannot be created there, and nothing is written through a link.
TEST_F(ConfigFileTest, SaveReplacesOnlyARegularFile) {
    // A filling no save would produce, so writing through the link would change the file it points
    // to and be noticed.
    const std::vector<uint8_t> old(928, 0x11);
    const fs::path elsewhere = dir / "elsewhere.bin";
    struct Case {
        const char* what;
        std::function<void()> obstruct;
    };
    const Case cases[] = {
        {"a folder", [&] { fs::create_directories(fs::path(file) / "x"); }},
        {"a link to another file",
         [&] {
             WriteBytes(elsewhere, old);
             fs::create_symlink(elsewhere, file);
         }},
        {"a link to nowhere", [&] { fs::create_symlink(dir / "nowhere", file); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.obstruct();
        const auto before = Entries();
        // symlink_status looks at the link itself. Following it would report a regular file for
        // the first link, and a link replaced by a real file would go unnoticed.
        const auto type = fs::symlink_status(file).type();
        prompts.Clear();
        ConfigFile::Save(table, file);
        EXPECT_EQ(prompts.Texts(),
                  std::vector<std::string>{"Create the Configuration file failed"});
        EXPECT_EQ(Entries(), before);
        EXPECT_EQ(fs::symlink_status(file).type(), type);
        // True only in the case that links to an existing file; the folder is emptied before every
        // case.
        if (fs::exists(elsewhere)) {
            EXPECT_EQ(ReadBytes(elsewhere), old);
        }
    }
}

// Two programs saving in a loop, each its own settings, while a third reads the file: every
// read finds one whole file or the other, and neither saver meets a failure.
TEST_F(ConfigFileTest, TwoProgramsSavingAtOnceLeaveOneWholeFileOrTheOther) {
    constexpr int kSaves = 150;
    std::vector<ConfigFile::Image> images;
    std::vector<pid_t> savers;
    ConfigFile::Save(table, file);
    for (int pulseMode : {2, 5}) {
        // Set before the fork, so each child starts with a copy of the table holding its own pulse
        // mode and the parent keeps the matching image to compare with.
        table.Record(1).axes[0].pulseMode = pulseMode;
        images.push_back(ConfigFile::Encode(table, table.Slots()));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child reports through its exit status whether any save showed a message. It leaves
        // by _exit so that it does not run the fixture's TearDown, which would delete the folder
        // the others are still using.
        if (child == 0) {
            for (int i = 0; i < kSaves; ++i)
                ConfigFile::Save(table, file);
            ::_exit(prompts.Texts().empty() ? 0 : 1);
        }
        savers.push_back(child);
    }
    // The loop left pulse mode 5 in the parent's table. Going back to 0 gives the image saved
    // before the children started, which an early read may still find.
    table.Record(1).axes[0].pulseMode = 0;
    images.push_back(ConfigFile::Encode(table, table.Slots()));  // the file before them

    int reads = 0, torn = 0, running = 2;
    // -1 marks a saver not yet collected; 0 would not do, as it is the status of a successful
    // exit.
    std::vector<int> status(2, -1);
    while (running > 0) {
        const auto bytes = ReadBytes(file);
        ++reads;
        // The form of equal with four iterators also compares the lengths, so a file cut short, or
        // one missing at that moment and read as empty, counts as torn.
        const bool whole = std::any_of(images.begin(), images.end(), [&](const auto& image) {
            return std::equal(bytes.begin(), bytes.end(), image.begin(), image.end());
        });
        torn += whole ? 0 : 1;
        for (int i = 0; i < 2; ++i) {
            int ended = 0;
            // WNOHANG returns 0 while the child still runs, so the reads go on as long as either
            // program is saving. A collected child must not be waited for again, hence the test
            // for -1.
            if (status[i] == -1 && ::waitpid(savers[i], &ended, WNOHANG) == savers[i]) {
                status[i] = ended;
                --running;
            }
        }
    }
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    for (int s : status) {
        // The exit status has a meaning only after a normal exit, so a child ended by a signal has
        // to fail here first.
        ASSERT_TRUE(WIFEXITED(s));
        EXPECT_EQ(WEXITSTATUS(s), 0) << "a save failed";
    }
    EXPECT_EQ(Entries(), std::vector<std::string>{"KV4MX_Config.bin"});
}

TEST_F(ConfigFileTest, LoadsAndAppliesEveryAxisOfEveryModule) {
    WriteBytes(file, Fixture());
    // Values the file does not carry for Y (soft limits off there) stay as the table has them.
    table.Record(1).axes[1].softLimitSource = 1;
    table.Record(1).axes[1].softLimitPlus = 777;
    table.Record(1).axes[1].softLimitMinus = -777;
    // Neither the servo state nor the interrupt settings are in the file.
    table.Record(1).axes[0].servoOn = 1;
    table.Record(1).axes[0].intDriveFinished = 1;
    table.Record(1).axes[0].intFactorMask = 0x80;
    // Drops the calls made while the table was built, so the counts below belong to the load.
    driver.ClearCalls();

    ConfigFile::Load(table, file);
    EXPECT_TRUE(prompts.Texts().empty());

    const AxisSettings& x = table.Record(1).axes[0];
    EXPECT_EQ(x.pulseMode, 2);
    EXPECT_EQ(x.encoderMode, 1);
    EXPECT_EQ(x.limitLogic, 1);
    EXPECT_EQ(x.homeLogic, 1);
    EXPECT_EQ(x.nearHomeLogic, 0);
    EXPECT_EQ(x.indexLogic, 1);
    EXPECT_EQ(x.softLimitEnable, 1);
    EXPECT_EQ(x.softLimitSource, 1);
    EXPECT_EQ(x.softLimitPlus, 123456);
    EXPECT_EQ(x.softLimitMinus, -654321);
    EXPECT_EQ(x.inpEnable, 1);
    EXPECT_EQ(x.inpLogic, 1);
    EXPECT_EQ(x.spare1, 7);
    EXPECT_EQ(x.spare2, 9);
    EXPECT_EQ(x.alarmEnable, 1);
    EXPECT_EQ(x.alarmLogic, 0);
    EXPECT_EQ(x.filterMask, 0x0005);
    EXPECT_EQ(x.filterEmgLmtOrgSd, 1);
    EXPECT_EQ(x.filterIndex, 0);
    EXPECT_EQ(x.filterInpAlm, 1);
    EXPECT_EQ(x.filterExp, 0);
    EXPECT_EQ(x.filterIn3, 0);
    EXPECT_EQ(x.filterDelay, 3);
    EXPECT_EQ(x.servoOn, 1);
    EXPECT_EQ(x.intDriveFinished, 1);
    EXPECT_EQ(x.applied, 1);

    const AxisSettings& y = table.Record(1).axes[1];
    EXPECT_EQ(y.softLimitEnable, 0);
    EXPECT_EQ(y.softLimitSource, 1);
    EXPECT_EQ(y.softLimitPlus, 777);
    EXPECT_EQ(y.softLimitMinus, -777);

    EXPECT_EQ(table.Record(3).axes[3].pulseMode, 5);
    EXPECT_EQ(table.Record(3).axes[3].softLimitSource, 1);

    // Every axis is sent right after it is filled, slot by slot in scan order.
    const auto pulses = driver.CallsTo("kv4mx_set_pulse_mode");
    ASSERT_EQ(pulses.size(), 8u) << driver.Dump();
    // The first two arguments are the slot and the axis bit: the first call is slot 1 axis X, the
    // eighth slot 3 axis U with bit 8.
    EXPECT_EQ(pulses[0].args, (std::vector<int64_t>{1, 1, 0x40, 0, 0}));
    EXPECT_EQ(pulses[7].args, (std::vector<int64_t>{3, 8, 0x40, 0x80, 0x100}));
    const auto ints = driver.CallsTo("kv4mx_set_int_factor");
    ASSERT_EQ(ints.size(), 8u);
    // The mask 0x80 set in the table above arrives shifted left by 8, as 0x8000, which shows that
    // loading also sends settings the file does not hold.
    EXPECT_EQ(ints[0].args, (std::vector<int64_t>{1, 1, 0x8000}));  // the table's mask
    const auto filters = driver.CallsTo("kv4mx_set_filter");
    // The file's mask 0x0005 is shifted by 8 in the same way and arrives as 0x0500.
    EXPECT_EQ(filters[0].args, (std::vector<int64_t>{1, 1, 1, 0x0500, 0x4000}));
}

TEST_F(ConfigFileTest, SaveKeepsAModuleWhoseCardInformationFailsNow) {
    // Set after SetUp has built the table, so both modules are already known. A save that asked
    // the driver again would mark them absent.
    driver.SetResult("kv4mx_get_cardinfo", -201);
    ConfigFile::Save(table, file);
    const auto bytes = ReadBytes(file);
    ASSERT_EQ(bytes.size(), 928u);
    EXPECT_EQ(bytes[1 * 116], 1);
    EXPECT_EQ(bytes[3 * 116], 1);
}

TEST_F(ConfigFileTest, LoadChecksAndLoadsAModuleWhoseCardInformationFailsNow) {
    driver.SetResult("kv4mx_get_cardinfo", -201);
    // A file without the module is refused, as when the module answers...
    auto absentSlot3 = Fixture();
    // Offset 348 is the present mark of slot 3, a module the table has.
    absentSlot3[3 * 116] = 0;
    WriteBytes(file, absentSlot3);
    ConfigFile::Load(table, file);
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{kIncompatible});
    EXPECT_EQ(ApplyCalls(), 0u);
    // ...and a file with it loads and applies every axis of both modules.
    prompts.Clear();
    WriteBytes(file, Fixture());
    ConfigFile::Load(table, file);
    EXPECT_TRUE(prompts.Texts().empty());
    EXPECT_EQ(table.Record(3).axes[3].pulseMode, 5);
    EXPECT_EQ(ApplyCalls(), 8u);
}

TEST_F(ConfigFileTest, LoadKeepsTheFilterMaskToItsFiveFlags) {
    std::vector<uint8_t> bytes = Fixture();
    // Gives offset 142: the record of slot 1 starts at 116, its first 4 bytes come before the
    // axes, and the mask lies 22 bytes into axis X.
    const int maskAt = 1 * 116 + 4 + 22;  // slot 1, axis X, filter mask
    bytes[maskAt] = 0x22;                 // INDEX and a bit no flag stands for
    // The mask is stored low byte first, so the file now holds 0x8022. Of its three bits only the
    // index flag may survive, both in the table and in the value sent to the driver.
    bytes[maskAt + 1] = 0x80;
    WriteBytes(file, bytes);
    ConfigFile::Load(table, file);
    const AxisSettings& x = table.Record(1).axes[0];
    EXPECT_EQ(x.filterMask, filter_bit::Index);
    EXPECT_EQ(x.filterIndex, 1);
    EXPECT_EQ(x.filterExp + x.filterIn3 + x.filterInpAlm + x.filterEmgLmtOrgSd, 0);
    const auto filters = driver.CallsTo("kv4mx_set_filter");
    ASSERT_FALSE(filters.empty());
    EXPECT_EQ(filters.front().args[3], filter_bit::Index << 8);
}

TEST_F(ConfigFileTest, FileWithMoreModulesThanPresentIsAccepted) {
    WriteBytes(file, Fixture());
    RecordingDriver one;
    // Only slot 3 is present here, so the file's record for slot 1 is neither an error nor
    // applied: four axes are sent, not eight.
    one.SetModules({3});
    CardTable single(one);
    single.Build(1);
    ConfigFile::Load(single, file);
    EXPECT_TRUE(prompts.Texts().empty());
    EXPECT_EQ(single.Record(3).axes[3].pulseMode, 5);
    EXPECT_EQ(one.CallsTo("kv4mx_set_pulse_mode").size(), 4u);
}

TEST_F(ConfigFileTest, FailedLoadLeavesTheTableAndTheModulesAlone) {
    auto absentSlot3 = Fixture();
    absentSlot3[3 * 116] = 0;
    auto shortFile = Fixture();
    shortFile.pop_back();
    struct Case {
        const char* what;
        std::optional<std::vector<uint8_t>> contents;  // nothing: no file at all
        const char* message;
    };
    const Case cases[] = {
        {"missing", std::nullopt, "Open the Configuration file failed"},
        {"short by one byte", shortFile, "Access the Configuration file failed"},
        {"empty", std::vector<uint8_t>{}, "Access the Configuration file failed"},
        {"present module marked absent", absentSlot3, kIncompatible},
    };
    SetFixtureValues(table);
    // Differs from the 2 in the fixture, so any loading of slot 1 would show. This matters most in
    // the last case, where the mismatch is in slot 3: filling slot 1 before slot 3 is checked
    // would already have replaced the 4.
    table.Record(1).axes[0].pulseMode = 4;
    const CardRecord before = table.Record(1);
    for (const Case& c : cases) {
        // Clears the previous case's file, which is also what makes the case without contents a
        // missing file.
        fs::remove(file);
        if (c.contents)
            WriteBytes(file, *c.contents);
        prompts.Clear();
        driver.ClearCalls();
        ConfigFile::Load(table, file);
        EXPECT_EQ(prompts.Texts(), std::vector<std::string>{c.message}) << c.what;
        EXPECT_EQ(ApplyCalls(), 0u) << c.what;
        EXPECT_EQ(table.Record(1).axes[0].pulseMode, 4) << c.what;
        EXPECT_EQ(table.Record(1).axes[0].softLimitPlus, before.axes[0].softLimitPlus) << c.what;
    }
}

TEST_F(ConfigFileTest, LoadRefusesWhatIsNotARegularFileWithoutWaiting) {
    fs::create_directories(file);
    ConfigFile::Load(table, file);
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"Open the Configuration file failed"});
    // The folder has to go before the pipe can be created under the same name.
    fs::remove(file);

    prompts.Clear();
    // Opening a pipe for reading normally blocks until a writer opens it, so a load that did not
    // guard against this would hang instead of reporting a failure.
    test::NamedPipe pipe(file);
    ASSERT_TRUE(pipe.Created());
    ConfigFile::Load(table, file);
    EXPECT_FALSE(pipe.ReleasedAReader()) << "the load waited for a writer";
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"Open the Configuration file failed"});
    EXPECT_EQ(ApplyCalls(), 0u);
}

TEST_F(ConfigFileTest, BytesBeyond928AreIgnored) {
    auto longer = Fixture();
    // Adds 72 bytes of 0xFF after the image; the load must neither refuse the length nor take
    // values from them.
    longer.resize(1000, 0xFF);
    WriteBytes(file, longer);
    ConfigFile::Load(table, file);
    EXPECT_TRUE(prompts.Texts().empty());
    EXPECT_EQ(table.Record(3).axes[3].pulseMode, 5);
}

TEST_F(ConfigFileTest, SaveThenLoadRoundTripsTheFileFields) {
    SetFixtureValues(table);
    ConfigFile::Save(table, file);
    // A second driver and table that share nothing with the first, so equal settings can only have
    // come through the file or from the defaults.
    RecordingDriver d;
    CardTable other(d);
    other.Build(2);
    ConfigFile::Load(other, file);
    for (uint8_t slot : {1, 3}) {
        for (int axis = 0; axis < 4; ++axis) {
            // A copy, because the fields the file leaves out are overwritten below before the
            // comparison.
            AxisSettings expected = table.Record(slot).axes[axis];
            const AxisSettings& got = other.Record(slot).axes[axis];
            // Axis Y of slot 1 is such a case: its limits 5 and -5 are not saved while soft limits
            // are off, so the loaded table keeps its own values and those are taken as expected.
            if (expected.softLimitEnable != 1) {  // not carried by the file
                expected.softLimitSource = got.softLimitSource;
                expected.softLimitPlus = got.softLimitPlus;
                expected.softLimitMinus = got.softLimitMinus;
            }
            EXPECT_TRUE(CardTable::EqualAxisSettings(expected, got))
                << "slot " << int(slot) << " axis " << axis;
        }
    }
}

}  // namespace
}  // namespace pavo
