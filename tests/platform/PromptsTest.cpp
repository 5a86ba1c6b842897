// The prompts a window raises, through the recorder tests install.
#include <gtest/gtest.h>

#include "platform/App.h"
#include "platform/Prompts.h"
#include "platform/QtPrompts.h"
#include "support/PromptsRecorder.h"

namespace pavo {
namespace {

// The app is created before the recorder and outlives it, because the message box takes its
// caption from the current app. One message, two beeps and three file requests must each land in
// their own record.
TEST(Prompts, MessageBoxesCarryTheApplicationsNameAndTheRecorderHearsThemAll) {
    pf::App app("KV4MX Utility");
    PromptsRecorder prompts;
    pf::MessageBox("No KV4MX card found.");
    pf::MessageBeep();
    pf::MessageBeep();
    prompts.QueueFileAnswer("/home/tech/cfg.bin");
    // Answers come back in the order queued. The first call gets the path, the second the queued
    // cancel, and the third finds the queue empty, yet all three requests are recorded.
    prompts.QueueFileAnswer(std::nullopt);
    pf::FileOpenRequest request{"Bin (*.bin)|*.bin||", ".bin", "\\System_Disk", "Load"};
    EXPECT_EQ(pf::FileOpenDialog(request), "/home/tech/cfg.bin");
    EXPECT_EQ(pf::FileOpenDialog(request), std::nullopt);
    EXPECT_EQ(pf::FileOpenDialog(request), std::nullopt) << "an empty queue cancels";
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].text, "No KV4MX card found.");
    EXPECT_EQ(prompts.Messages()[0].caption, "KV4MX Utility");
    EXPECT_EQ(prompts.Beeps(), 2);
    ASSERT_EQ(prompts.FileRequests().size(), 3u);
    EXPECT_EQ(prompts.FileRequests()[0].defaultExt, ".bin");
    EXPECT_EQ(pf::App::Instance(), &app);
}

TEST(Prompts, TheLatestAppIsCurrentUntilItGoes) {
    pf::App outer("outer");
    {
        pf::App inner("inner");
        EXPECT_EQ(pf::App::Instance(), &inner);
    }
    // Closing the inner app must bring back the outer one, not leave none, or the caption checked
    // below would be lost.
    EXPECT_EQ(pf::App::Instance(), &outer);
    PromptsRecorder prompts;
    pf::MessageBox("x");
    EXPECT_EQ(prompts.Messages().at(0).caption, "outer");
}

TEST(Prompts, ClassicFiltersBecomeTheToolkitsForm) {
    struct Case {
        const char* classic;
        const char* toolkit;
    };
    // A label that already ends in its pattern is not given it twice, and *.* turns into a bare *.
    // "Pictures" has no pattern in its label, so "*.bmp;*.png" is added in brackets with a space
    // for the semicolon.
    for (const Case& c : {
             Case{"Text (*.txt)|*.txt||", "Text (*.txt)"},
             Case{"Config (*.bin)|*.bin|All Files (*.*)|*.*||", "Config (*.bin);;All Files (*)"},
             Case{"Pictures|*.bmp;*.png||", "Pictures (*.bmp *.png)"},
             Case{"", ""},
         }) {
        EXPECT_EQ(pf::QtPrompts::ConvertFilter(c.classic), c.toolkit) << c.classic;
    }
}

}  // namespace
}  // namespace pavo

namespace pavo {
namespace {

TEST(Prompts, TheRealOnesNeverWaitWhereNobodyCanAnswer) {
    // The test runner is off the screen: a real prompt would wait for ever.
    pf::SetPrompts(nullptr);
    pf::MessageBox("shown on the error stream");
    EXPECT_EQ(pf::FileOpenDialog({}), std::nullopt);
    pf::MessageBeep();
}

}  // namespace
}  // namespace pavo
