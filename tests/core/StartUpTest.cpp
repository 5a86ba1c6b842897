/*
 * Follows PavoApp::InitInstance from scanning for modules through opening them and showing the
 * start window to closing them again. It returns false on the paths tested here, so the outcome is
 * read from the driver calls, the prompts and whether a window appeared. Actions queued with
 * RunInNextModal act as the user, and must be in place before InitInstance because the start
 * window blocks it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/MainDialog.h"
#include "core/PavoApp.h"
#include "platform/Disk.h"
#include "platform/testing/VirtualTime.h"
#include "support/PromptsRecorder.h"
#include "support/RecordingDriver.h"
#include "support/ScratchDisk.h"

namespace pavo {
namespace {

class StartUpTest : public ::testing::Test {
protected:
    size_t CallCount(const char* name) const { return driver.CallsTo(name).size(); }

    RecordingDriver driver;
    PromptsRecorder prompts;
    PavoApp app{driver, nullptr};
    ScratchDisk disk;  // empty, so no configuration file of the machine's is loaded
};

TEST_F(StartUpTest, NoModuleEndsWithItsMessageAndNoStartWindow) {
    struct Case {
        const char* what;
        int16_t scanResult;
        int64_t count;
        std::vector<std::string> messages;
    };
    // The scan result is judged before the count: -102 stays silent even with a count of 2. The
    // two messages differ in the spelling of the module name, depending on whether the result or
    // the count says there is none.
    const Case cases[] = {
        {"no card found",
         -316,
         0,
         {"No kv4mx is available on your system, please check the system"}},
        {"other scan failure", -102, 2, {}},
        {"count zero", 0, 0, {"No KV4MX is available on your system, please check the system"}},
        {"count negative",
         0,
         -1,
         {"No KV4MX is available on your system, please check the system"}},
    };
    for (const Case& c : cases) {
        RecordingDriver d;
        d.SetResult("kv4mx_scan", c.scanResult);
        d.SetOutputs("kv4mx_scan", {c.count});
        // Created inside the loop so that it starts empty; the prompts of this case are expected
        // here and not in the fixture's recorder.
        PromptsRecorder p;
        PavoApp a(d, nullptr);
        bool startWindowShown = false;
        // Nothing should trigger this action; it records a start window that appears by mistake
        // and closes it so the test does not hang.
        pf::RunInNextModal([&](pf::Dialog& dlg) {
            startWindowShown = true;
            dlg.EndDialog(pf::IDCANCEL);
        });
        EXPECT_FALSE(a.InitInstance()) << c.what;
        EXPECT_EQ(p.Texts(), c.messages) << c.what;
        EXPECT_TRUE(d.CallsTo("kv4mx_open_all").empty()) << c.what;
        EXPECT_TRUE(d.CallsTo("kv4mx_close_all").empty()) << c.what;
        EXPECT_FALSE(startWindowShown) << c.what;
        const auto scans = d.CallsTo("kv4mx_scan");
        ASSERT_EQ(scans.size(), 1u);
        EXPECT_EQ(scans[0].args, std::vector<int64_t>{0});
        // Without this dialog the unused action would stay queued and fire in the next modal
        // window, in a later case or test.
        pf::Dialog drain(pf::DialogTemplate{0, "drain", 50, 20, "MS Shell Dlg", 8, {}});
        drain.DoModal();  // takes the action the start window did not
    }
}

TEST_F(StartUpTest, OpenFailureIsReportedAndNothingIsClosed) {
    driver.SetResult("kv4mx_open_all", -102);
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(prompts.Texts(),
              std::vector<std::string>{"kv4mx_open_all() failed, please check all cards are free"});
    EXPECT_EQ(prompts.Messages()[0].caption, "kv4mx_Pavo");
    // A failed open leaves nothing to close.
    EXPECT_EQ(CallCount("kv4mx_close_all"), 0u);
}

TEST_F(StartUpTest, ModulesAreClosedWhenTheStartWindowIsClosed) {
    struct Case {
        int result;
        size_t closes;
    };
    // OK and Cancel lead to one close call; another result, here 7, leads to none.
    for (const Case& c : {Case{pf::IDOK, 1}, Case{pf::IDCANCEL, 1}, Case{7, 0}}) {
        RecordingDriver d;
        PavoApp a(d, nullptr);
        MainDialog* seen = nullptr;  // only valid during the run
        std::vector<uint8_t> slots;
        pf::RunInNextModal([&](pf::Dialog& dlg) {
            seen = dynamic_cast<MainDialog*>(a.GetMainWnd());
            EXPECT_EQ(seen, &dlg);
            if (seen) {
                // Copied while the window exists, because its table cannot be read after
                // InitInstance returns.
                slots = seen->Table().Slots();
            }
            EXPECT_EQ(dlg.GetWindowText(), "kv4mx_Pavo");
            EXPECT_EQ(d.CallsTo("kv4mx_close_all").size(), 0u);
            dlg.EndDialog(c.result);
        });
        EXPECT_FALSE(a.InitInstance());
        // The pointer is compared with null and not followed, as the window is gone by now.
        EXPECT_NE(seen, nullptr) << c.result;
        EXPECT_EQ(slots, (std::vector<uint8_t>{1, 3}));
        EXPECT_EQ(d.CallsTo("kv4mx_open_all").size(), 1u);
        EXPECT_EQ(d.CallsTo("kv4mx_close_all").size(), c.closes) << c.result;
        EXPECT_EQ(a.GetMainWnd(), nullptr);
        // Closing is the very last driver call.
        if (c.closes) {
            EXPECT_EQ(d.Calls().back().name, "kv4mx_close_all");
        }
    }
    EXPECT_TRUE(prompts.Texts().empty());
}

}  // namespace
}  // namespace pavo
