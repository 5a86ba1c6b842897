// The servo button, "&Load Config" and "&Save Config".
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/ConfigWindowFixture.h"
#include "platform/testing/Robot.h"

namespace pavo::test {
namespace {

using D = ConfigDialog;
using Args = std::vector<int64_t>;

// One module slot in the file: 4 leading bytes and four axis blocks of 28, 4 + 4 * 28 = 116. The
// file holds 8 such records, 928 bytes.
constexpr size_t kRecord = 116;
constexpr size_t kBlock = 28;
// Compared whole, so the line break and the trailing space belong to the expected text.
constexpr const char* kIncompatible =
    "The Hardware configuration is not compatible with the Configuration file\n"
    " Please check the CARD ID in KV4MX Modules ";

// Binary mode keeps line-end bytes as they are. A file that cannot be opened gives an empty
// vector, which the size check in the save test turns into a failure.
std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// A file image with the given slots marked present and default settings for their axes.
std::vector<uint8_t> FileWithModules(std::initializer_list<int> slots) {
    // Slots are 0 to 7 and index the records directly; a slot not listed keeps its zero mark and
    // counts as missing.
    std::vector<uint8_t> bytes(kRecord * 8, 0);
    for (int slot : slots) {
        bytes[kRecord * slot] = 1;
        // Byte 1 of a block is set to 3, the rest stays 0. Slot 1, axis 0 puts it at 116 + 4 + 0 +
        // 1 = 121.
        for (size_t axis = 0; axis < 4; ++axis)
            bytes[kRecord * slot + 4 + kBlock * axis + 1] = 3;
    }
    return bytes;
}

// Takes the axis as a position 0 to 3, not as the number 1, 2, 4, 8 used by the driver.
// AxisByte(3, 2, 4) is 348 + 4 + 56 + 4 = 412.
size_t AxisByte(int slot, int axisIndex, size_t offset) {
    return kRecord * slot + 4 + kBlock * axisIndex + offset;
}

TEST_F(ConfigWindowTest, ServoButtonSwitchesAtOnceAndShowsTheState) {
    ConfigDialog dlg(3, 2);
    Run(dlg, [&](ConfigDialog& d) {
        ASSERT_EQ(d.GetItemText(D::kServo), "Servo OFF");
        driver_.ClearCalls();

        pf::Robot::Click(d, D::kServo);
        // The single call shows that a press does not store the other settings; those wait for the
        // next store.
        EXPECT_EQ(CallNames(), (std::vector<std::string>{"kv4mx_servo_on"}));
        // Slot and axis come first, then the wanted state; the last argument is 1 for on and off
        // alike.
        EXPECT_EQ(driver_.Calls()[0].args, (Args{3, 2, 1, 1}));
        EXPECT_EQ(d.m_AxisCfg.servoOn, 1);
        EXPECT_EQ(d.GetItemText(D::kServo), "Servo ON");
        EXPECT_EQ(d.ServoButton().MainIcon().Resource(), D::kServoOnIcon);

        pf::Robot::Click(d, D::kServo);
        EXPECT_EQ(driver_.CallsTo("kv4mx_servo_on")[1].args, (Args{3, 2, 0, 1}));
        EXPECT_EQ(d.GetItemText(D::kServo), "Servo OFF");
        EXPECT_EQ(d.ServoButton().MainIcon().Resource(), D::kServoOffIcon);
    });
}

TEST_F(ConfigWindowTest, FailedServoSwitchKeepsTheButtonAndTheNextPressTriesTheOpposite) {
    ConfigDialog dlg(1, 1);
    Run(dlg, [&](ConfigDialog& d) {
        // Queued for one call, so the first press fails and the second one succeeds.
        driver_.QueueResults("kv4mx_servo_on", {-111});
        pf::Robot::Click(d, D::kServo);
        EXPECT_EQ(d.GetItemText(D::kServo), "Servo OFF");
        EXPECT_EQ(d.ServoButton().MainIcon().Resource(), D::kServoOffIcon);
        EXPECT_EQ(d.m_LastResult, -111);
        EXPECT_EQ(d.m_StatusBar.GetPaneText(0), "Error Code: -111");
        EXPECT_EQ(d.m_StatusBar.GetPaneText(1), "kv4mx_servo_on()");
        EXPECT_EQ(d.m_StatusBar.GetPaneText(2), "ERROR_SERVO_ON_SET");

        pf::Robot::Click(d, D::kServo);
        const auto calls = driver_.CallsTo("kv4mx_servo_on");
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].args[2], 1);
        // The wanted state flips with each press, whether or not the last call worked: the first
        // press asks for 1 and fails, the second asks for 0.
        EXPECT_EQ(calls[1].args[2], 0);
        // That one succeeded: the button shows the state it switched to.
        EXPECT_EQ(d.GetItemText(D::kServo), "Servo OFF");
        EXPECT_EQ(d.m_LastResult, 0);
    });
}

TEST_F(ConfigWindowTest, ServoPressMakesTheNextStoreApplyTheAxisWithoutSwitchingAgain) {
    ConfigDialog dlg(1, 1);
    Run(dlg, [&](ConfigDialog& d) {
        pf::Robot::Click(d, D::kServo);
        driver_.ClearCalls();
    });
    EXPECT_EQ(driver_.CallsTo("kv4mx_set_pulse_mode").size(), 1u);
    // The press has already switched the servo; a second call on closing would repeat it.
    EXPECT_TRUE(driver_.CallsTo("kv4mx_servo_on").empty());
    EXPECT_EQ(Stored(1, 1).servoOn, 1);
}

TEST_F(ConfigWindowTest, LoadAsksForAConfigurationFileAndCancelChangesNothing) {
    ConfigDialog dlg(1, 1);
    Run(dlg, [&](ConfigDialog& d) {
        pf::Robot::PickComboItem(d, D::kLimitLogic, 1);
        driver_.ClearCalls();
        prompts_.QueueFileAnswer(std::nullopt);
        pf::Robot::Click(d, D::kLoadConfig);

        ASSERT_EQ(prompts_.FileRequests().size(), 1u);
        const pf::FileOpenRequest& r = prompts_.FileRequests()[0];
        // Pairs of shown text and pattern, separated by | and ended by ||, as Windows file dialogs
        // in MFC take them.
        EXPECT_EQ(r.filter, "kv4mx Configuration File (*.bin)|*.bin||");
        EXPECT_EQ(r.defaultExt, ".bin");
        EXPECT_EQ(r.initialFolder, "\\System_Disk\\TARSIL\\System");
        EXPECT_EQ(r.title, "Open kv4mx ConfigurationFile");

        // The pending edit must not be stored before the question either, or cancelling would have
        // changed the module.
        EXPECT_TRUE(driver_.Calls().empty()) << driver_.Dump();
        EXPECT_EQ(d.m_AxisCfg.limitLogic, 1);
        EXPECT_EQ(d.ComboGetCurSel(D::kLimitLogic), 1);
    });
    EXPECT_TRUE(prompts_.Messages().empty());
    EXPECT_EQ(Stored(1, 1).limitLogic, 1) << "the unsaved change is still stored on closing";
}

TEST_F(ConfigWindowTest, LoadOfANonMatchingFileReportsItAndShowsTheTableAgain) {
    const auto path = disk_.Root() / "other.bin";
    WriteAll(path, FileWithModules({1}));  // slot 3 is missing
    ConfigDialog dlg(1, 1);
    Run(dlg, [&](ConfigDialog& d) {
        // An edit the reload must drop; it makes the difference between keeping and reloading the
        // working copy visible.
        pf::Robot::PickComboItem(d, D::kLimitLogic, 1);
        prompts_.QueueFileAnswer(path.string());
        driver_.ClearCalls();
        pf::Robot::Click(d, D::kLoadConfig);

        EXPECT_EQ(prompts_.Texts(), (std::vector<std::string>{kIncompatible}));
        EXPECT_TRUE(ApplyCalls().empty()) << driver_.Dump();
        // The working copy was reloaded from the untouched table: the change is gone.
        EXPECT_EQ(d.m_AxisCfg.limitLogic, 0);
        EXPECT_EQ(d.ComboGetCurSel(D::kLimitLogic), 0);
    });
    // Closing stores the shown axis, so this would be 1 if the edit had survived.
    EXPECT_EQ(Stored(1, 1).limitLogic, 0);
}

TEST_F(ConfigWindowTest, LoadTurningTheLimitOnBesideAComparatorFactorLeavesBothSwitchable) {
    // The interrupt factors are not in the file: the comparator factor the axis has stays.
    SetStored(1, 1, [](AxisSettings& s) {
        s.intPosGeCompMinus = 1;
        s.intFactorMask = int_bit::PosGeCompMinus;
    });
    auto bytes = FileWithModules({1, 3});
    // This is byte 116 + 4 + 6 = 126. With the factor kept from the table, the load ends with both
    // sides of the exclusion set.
    bytes[AxisByte(1, 0, 6)] = 1;  // software limit on
    const auto path = disk_.Root() / "limit.bin";
    WriteAll(path, bytes);
    ConfigDialog dlg(1, 1);
    Run(dlg, [&](ConfigDialog& d) {
        prompts_.QueueFileAnswer(path.string());
        pf::Robot::Click(d, D::kLoadConfig);
        EXPECT_EQ(d.m_AxisCfg.softLimitEnable, 1);
        EXPECT_EQ(d.m_AxisCfg.intPosGeCompMinus, 1);
        ExpectBothCanBeSwitchedOff(d);
    });
}

TEST_F(ConfigWindowTest, LoadShowsTheLoadedSettingsAndDropsUnsavedChanges) {
    auto bytes = FileWithModules({1, 3});
    bytes[AxisByte(1, 0, 3)] = 1;     // homeLogic High
    bytes[AxisByte(1, 0, 6)] = 1;     // software limit on
    // Low byte first: 0x39 here and 0x30 in the next byte make 0x3039 = 12345.
    bytes[AxisByte(1, 0, 8)] = 0x39;  // SL+ 12345
    bytes[AxisByte(1, 0, 9)] = 0x30;
    // 5 = 1 | 4; the check boxes expected below follow from these two bits, and the index filter's
    // 2 stays clear.
    bytes[AxisByte(1, 0, 22)] = 0x05;  // filter mask: EMG/LMT/ORG/SD and INP/ALM
    const auto path = disk_.Root() / "picked.bin";
    WriteAll(path, bytes);
    driver_.SetOutputs("kv4mx_get_out1_status", {1});

    ConfigDialog dlg(1, 1);
    Run(dlg, [&](ConfigDialog& d) {
        pf::Robot::PickComboItem(d, D::kLimitLogic, 1);  // unsaved, lost by the load
        prompts_.QueueFileAnswer(path.string());
        pf::Robot::Click(d, D::kLoadConfig);

        EXPECT_TRUE(prompts_.Messages().empty());
        EXPECT_EQ(d.m_AxisCfg.limitLogic, 0);
        EXPECT_EQ(d.ComboGetCurSel(D::kLimitLogic), 0);
        EXPECT_EQ(d.ComboGetCurSel(D::kHomeLogic), 1);
        EXPECT_EQ(d.GetCheck(D::kSoftLimitEnable), 1);
        EXPECT_EQ(d.GetItemText(D::kSoftLimitPlus), "12345");
        EXPECT_EQ(d.GetCheck(D::kFilterEmgLmtOrgSd), 1);
        EXPECT_EQ(d.GetCheck(D::kFilterInpAlm), 1);
        EXPECT_EQ(d.GetCheck(D::kFilterIndex), 0);
        EXPECT_EQ(d.GetItemText(D::kServo), "Servo ON");
        // The enable pass ran for the loaded settings.
        EXPECT_TRUE(d.IsItemEnabled(D::kSoftLimitPlus));
        // The loaded limit closes the comparator boxes and the loaded filters open the delay.
        EXPECT_FALSE(d.IsItemEnabled(D::kIntPosGeCompMinus));
        EXPECT_TRUE(d.IsItemEnabled(D::kFilterDelay));
    });
    // Checked after closing, which stores the shown axis: a stale working copy would have
    // overwritten the loaded value.
    EXPECT_EQ(Stored(1, 1).homeLogic, 1);
}

TEST_F(ConfigWindowTest, SaveStoresTheShownAxisFirstAndWritesTheDefaultFile) {
    ConfigDialog dlg(3, 4);
    Run(dlg, [&](ConfigDialog& d) {
        pf::Robot::PickComboItem(d, D::kNearHomeLogic, 1);
        driver_.ClearCalls();
        pf::Robot::Click(d, D::kSaveConfig);
        // Saving also applies the edit to the module; the bytes below show that the file got it
        // too, so the store comes before the write.
        EXPECT_EQ(driver_.CallsTo("kv4mx_set_home_cfg").size(), 1u);
        EXPECT_EQ(Stored(3, 4).nearHomeLogic, 1);
    });
    // Map turns the program's path into one the test can open; it may answer nothing, hence the
    // assert before the dereference.
    const auto host = pf::Disk::Map(kDefaultConfigPath);
    ASSERT_TRUE(host.has_value());
    const auto bytes = ReadAll(*host);
    ASSERT_EQ(bytes.size(), kRecord * 8);
    // The first byte of a record is the presence mark: 1 for slots 1 and 3, 0 for slot 0.
    EXPECT_EQ(bytes[kRecord * 1], 1);
    EXPECT_EQ(bytes[kRecord * 3], 1);
    EXPECT_EQ(bytes[kRecord * 0], 0);
    EXPECT_EQ(bytes[AxisByte(3, 2, 4)], 1) << "Z of slot 3 near home High";
    // Y has the same byte one block earlier, 412 - 28 = 384, and must stay 0.
    EXPECT_EQ(bytes[AxisByte(3, 1, 4)], 0);
    EXPECT_TRUE(prompts_.Messages().empty());
}

TEST_F(ConfigWindowTest, SaveWritesTheFileEvenWhenNothingChanged) {
    ConfigDialog dlg(1, 1);
    Run(dlg, [&](ConfigDialog& d) {
        driver_.ClearCalls();
        pf::Robot::Click(d, D::kSaveConfig);
        EXPECT_TRUE(ApplyCalls().empty());
    });
    EXPECT_TRUE(pf::Disk::Exists(kDefaultConfigPath));
    EXPECT_TRUE(prompts_.FileRequests().empty()) << "no file dialog for saving";
}

// The first card information fails: the tree stays empty and the window has no axis.
class EmptyTreeTest : public ConfigWindowTest {
protected:
    void SetUp() override {
        ConfigWindowTest::SetUp();
        // Set after the base setup, so that the failure is met when the window builds its tree.
        driver_.SetResult("kv4mx_get_cardinfo", -101);
    }
};

TEST_F(EmptyTreeTest, EverySettingsControlIsDisabledAndNothingIsSent) {
    SetStored(1, 1, [](AxisSettings& s) { s.limitLogic = 1; });
    const AxisSettings before = Stored(1, 1);
    ConfigDialog dlg(1, 1);
    const int result = Run(
        dlg,
        [&](ConfigDialog& d) {
            EXPECT_FALSE(d.HasAxis());
            EXPECT_EQ(d.TreeGetRootItem(D::kTree), 0u);
            EXPECT_EQ(d.m_StatusBar.GetPaneText(1), "kv4mx_get_cardinfo()");
            // Load, save and servo are in the list as well; leaving the window by its two other
            // buttons has to stay possible, as checked after the loop.
            for (int id : {D::kPulseMode,         D::kEncoderMode,
                           D::kLimitLogic,        D::kHomeLogic,
                           D::kNearHomeLogic,     D::kIndexLogic,
                           D::kSoftLimitEnable,   D::kSoftLimitSource,
                           D::kSoftLimitPlus,     D::kSoftLimitMinus,
                           D::kInpEnable,         D::kInpLogic,
                           D::kAlarmEnable,       D::kAlarmLogic,
                           D::kFilterEmgLmtOrgSd, D::kFilterIndex,
                           D::kFilterInpAlm,      D::kFilterExp,
                           D::kFilterIn3,         D::kFilterDelay,
                           D::kIntPosGeCompMinus, D::kIntPosLtCompMinus,
                           D::kIntPosLtCompPlus,  D::kIntPosGeCompPlus,
                           D::kIntConstSpeedEnd,  D::kIntConstSpeedStart,
                           D::kIntDriveFinished,  D::kServo,
                           D::kLoadConfig,        D::kSaveConfig}) {
                EXPECT_FALSE(d.IsItemEnabled(id)) << id;
            }
            EXPECT_EQ(d.ComboGetCurSel(D::kLimitLogic), -1) << "nothing loaded";
            EXPECT_TRUE(d.IsItemEnabled(pf::IDOK));
            EXPECT_TRUE(d.IsItemEnabled(D::kToInterp));
            pf::Robot::Click(d, D::kToInterp);
        },
        /*actEndsIt=*/true);
    EXPECT_EQ(result, D::kToInterp);
    // Neither a servo read nor an apply call may appear, on opening or on closing.
    for (const auto& c : driver_.Calls())
        EXPECT_EQ(c.name, "kv4mx_get_cardinfo");
    EXPECT_EQ(Stored(1, 1).limitLogic, before.limitLogic);
    // The remembered selection is handed back as it came.
    EXPECT_EQ(dlg.m_ActiveSlotNo, 1u);
    EXPECT_EQ(dlg.m_ActiveAxis, 1u);
    EXPECT_FALSE(pf::Disk::Exists(kDefaultConfigPath));
}

}  // namespace
}  // namespace pavo::test
