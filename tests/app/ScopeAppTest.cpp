// The Motion Scope in the program: opened with F9 or --scope, following the mode windows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "AppRun.h"
#include "app/ActiveTarget.h"
#include "app/AppModeWindows.h"
#include "app/AppScope.h"
#include "config/ConfigDialog.h"
#include "core/ConfigFile.h"
#include "core/MainDialog.h"
#include "core/PavoApp.h"
#include "core/Sha256.h"
#include "platform/FunctionKeys.h"
#include "platform/testing/Robot.h"
#include "platform/testing/VirtualTime.h"
#include "scope/ScopeCsv.h"
#include "support/ManualClock.h"
#include "support/PromptsRecorder.h"
#include "support/RecordingDriver.h"
#include "support/ScratchDisk.h"

namespace pavo {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

// Drives the program through its start window and checks what the scope samples, exports, shows in
// its caption and writes to standard error. Each test builds an ActiveTarget, then an AppScope
// that refers to it, and passes RunApp a function that works on the start window. NextWindow hands
// over the steps for the next mode window and the id that closes it, so it has to come before the
// click or clock step that opens that window. The scope samples as the test moves the clock, and
// values checked after the run are copied into locals declared outside it.
constexpr int kConfigTree = 1016;

using ScopeAppTest = AppTest;

TEST_F(ScopeAppTest, AnExportNamesTheConfigurationTheModulesRanWithByItsSha256) {
    ActiveTarget target;
    AppScope scope(driver, target, false);
    ScopeWindow& window = scope.Window();
    std::string text;
    std::string expected;
    RunApp([&](MainDialog& main) {
        // The image is encoded from the live table before the mode window opens, so the expected
        // hash does not depend on anything the scope or that window does.
        const ConfigFile::Image image = ConfigFile::Encode(main.Table(), main.Table().Slots());
        expected = Sha256::Hex(
            std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
        NextWindow(
            [&](pf::Dialog& d) {
                pf::Robot::PressFunctionKey(d, AppScope::kOpenKey);
                ASSERT_TRUE(window.IsWindowOpen());
                // Typing adds to the text an edit already holds, so the folder is cleared first;
                // otherwise the scratch path would be appended to it.
                pf::Robot::ClearEdit(window, ScopeWindow::IDC_FOLDER);
                pf::Robot::Type(window, ScopeWindow::IDC_FOLDER, disk.Root().string());
                // The scope takes a sample every 10 ms, so this gives the export 30 rows' worth of
                // samples.
                clock.Advance(300);
                ASSERT_TRUE(window.ExportCsv());
                // Binary mode keeps the line ends as written, and the text is copied out here
                // because it is parsed only after the program has ended.
                std::ifstream in(window.LastExport(), std::ios::binary);
                text.assign(std::istreambuf_iterator<char>(in), {});
            },
            2);  // "Return"
        main.SendClick(1001);
    });
    std::string error;
    const auto table = ScopeCsv::Parse(text, error);
    ASSERT_TRUE(table) << error;
    // Stays empty when the export lacks the key, and the comparison below then fails against the
    // 64 digits.
    std::string sha;
    for (const auto& [key, value] : table->about) {
        if (key == "configuration sha256") {
            sha = value;
        }
    }
    // SHA-256 is 32 bytes, two hex digits each. Checking the length keeps two empty strings from
    // passing as a match.
    EXPECT_EQ(expected.size(), 64u);
    EXPECT_EQ(sha, expected);
}

TEST_F(ScopeAppTest, F9OpensItInAModeWindowAndItFollowsTheChainKeepingItsSamples) {
    ActiveTarget target;
    AppScope scope(driver, target, false);
    ScopeWindow& window = scope.Window();
    // Kept only to compare identity: the scope must be handed to the next mode window, not closed
    // and opened again.
    const pf::DialogWindow* opened = nullptr;
    size_t samples = 0;
    RunApp([&](MainDialog& main) {
        pf::Robot::PressFunctionKey(main, AppScope::kOpenKey);
        EXPECT_FALSE(window.IsWindowOpen()) << "the start window works on no axis";
        NextWindow(
            [&](pf::Dialog& d) {
                // Slot 3's U axis is picked before F9, so the captions below prove that the scope
                // took the selected axis.
                d.TreeSelectItem(kConfigTree, FindItem(d, kConfigTree, 3, "U"));
                pf::Robot::PressFunctionKey(d, AppScope::kOpenKey);
                ASSERT_TRUE(window.IsWindowOpen());
                opened = window.Window();
                EXPECT_EQ(window.Owner(), &d);
                EXPECT_FALSE(window.IsBlocked());
                EXPECT_THAT(window.GetWindowText(), HasSubstr("Slot 3: U (Axis Configuration)"));
                clock.Advance(300);
                samples = window.Buffer().Size();
                EXPECT_EQ(samples, 30u);
                driver.ClearCalls();
                // One more sample after the count was noted: 30 become 31, so the next window's
                // check for more than 30 holds only if the buffer was kept.
                clock.Advance(10);
            },
            1);  // "To Basic Operation"
        main.SendClick(1000);
        // The first window has closed by now, but the chain opens the next one from a timer. These
        // steps are therefore queued before the clock moves by kChainTimerMs.
        NextWindow(
            [&](pf::Dialog& d) {
                EXPECT_EQ(window.Owner(), &d);
                EXPECT_EQ(window.Window(), opened) << "the same window moved along";
                EXPECT_FALSE(window.IsBlocked());
                EXPECT_THAT(window.GetWindowText(), HasSubstr("Slot 3: U (Basic Operation)"));
                EXPECT_GT(window.Buffer().Size(), samples) << "the same axis: samples kept";
            },
            2);  // "Return"
        clock.Advance(MainDialog::kChainTimerMs);
        EXPECT_TRUE(window.IsWindowOpen()) << "beside the start window until it closes";
        EXPECT_THAT(window.GetWindowText(), HasSubstr("Slot 3: U (kv4mx_Pavo)"))
            << "its caption names the window it is beside now";
    });
    // Checked after the run: the scope stayed beside the start window and closed with it.
    EXPECT_FALSE(window.IsWindowOpen());
    EXPECT_TRUE(prompts.Texts().empty());
}

TEST_F(ScopeAppTest, ItsSamplingReadsOnlyAndTheOptionOpensItWithTheFirstModeWindow) {
    ActiveTarget target;
    // The last argument stands for the option: no key is pressed in this test, yet the scope opens
    // with the mode window.
    AppScope scope(driver, target, true);
    ScopeWindow& window = scope.Window();
    RunApp([&](MainDialog& main) {
        EXPECT_FALSE(window.IsWindowOpen());
        NextWindow(
            [&](pf::Dialog& d) {
                ASSERT_TRUE(window.IsWindowOpen());
                EXPECT_EQ(window.Owner(), &d);
                // Only the scope samples in the Axis Configuration window (it has no timer).
                driver.ClearCalls();
                clock.Advance(100);
                // Each call must be one of these seven reads, so a set, move or reset slipping
                // into the sampling fails here by name.
                for (const auto& call : driver.Calls()) {
                    EXPECT_THAT(
                        call.name,
                        ::testing::AnyOf("kv4mx_get_cmdcounter", "kv4mx_get_enccounter",
                                         "kv4mx_get_speed", "kv4mx_get_acc", "kv4mx_motion_done",
                                         "kv4mx_get_di_status", "kv4mx_get_out1_status"));
                }
                // 100 ms at 10 ms a sample is 10 samples, and 10 times 8 reads is 80.
                EXPECT_EQ(driver.Calls().size(), 80u) << "eight reads a sample (the command twice)";
            },
            2);
        main.SendClick(1000);
    });
}

// The scope's machine units come from the machine profile on the controller's disk; a profile
// that cannot be read is said once on standard error, and the scope shows pulses.
TEST_F(ScopeAppTest, MachineUnitsComeFromTheProfileOnTheDiskAndABrokenOneIsSaidOnce) {
    const fs::path folder = disk.Root() / "System_Disk/TARSIL/System";
    fs::create_directories(folder);
    for (const bool broken : {false, true}) {
        SCOPED_TRACE(broken ? "broken profile" : "profile in mm");
        // The stream is a temporary, closed at the end of this statement, so the profile is
        // complete on disk before the scope is built. Opening it again in the second round
        // replaces the good profile with the broken one.
        std::ofstream(folder / "KV4MX_Machine.json")
            << (broken ? std::string("{\"axes\": [")
                       : std::string(R"({"axes": [{"slot": 1, "axis": "X", "unit": "mm",
                                          "pulses_per_unit": 1000}]})"));
        ActiveTarget target;
        AppScope scope(driver, target, false);
        ScopeWindow& window = scope.Window();
        // Capturing starts before the run and ends after it, so the text covers both openings of
        // the scope in this round.
        testing::internal::CaptureStderr();
        RunApp([&](MainDialog& main) {
            NextWindow(
                [&](pf::Dialog& d) {
                    pf::Robot::PressFunctionKey(d, AppScope::kOpenKey);
                    ASSERT_TRUE(window.IsWindowOpen());
                    EXPECT_EQ(window.IsItemEnabled(ScopeWindow::IDC_UNITS), !broken);
                    window.Close();
                    pf::Robot::PressFunctionKey(d, AppScope::kOpenKey);  // asked again
                },
                2);
            main.SendClick(1001);
        });
        const std::string err = testing::internal::GetCapturedStderr();
        if (broken) {
            EXPECT_THAT(err, HasSubstr("KV4MX_Machine.json"));
            EXPECT_THAT(err, HasSubstr("the Motion Scope shows pulses only"));
            // First and last occurrence at the same place means there is no second one, even
            // though the scope was opened twice; the check above rules out none at all.
            EXPECT_EQ(err.find("Motion Scope"), err.rfind("Motion Scope")) << "said once: " << err;
        } else {
            EXPECT_THAT(err, Not(HasSubstr("Motion Scope"))) << err;
        }
    }
}

}  // namespace
}  // namespace pavo
