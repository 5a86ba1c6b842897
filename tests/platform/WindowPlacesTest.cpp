// The file the tool windows' places are kept in from one run to the next.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/WindowPlaces.h"
#include "support/ScratchConfig.h"

namespace pavo {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Sets an environment variable for the scope; nullptr unsets it.
class Env {
public:
    // The old value is copied before the change, because setenv and unsetenv may invalidate the
    // pointer that getenv returned.
    Env(const char* name, const char* value) : name_(name) {
        if (const char* was = std::getenv(name)) {
            previous_ = was;
        }
        value != nullptr ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // Objects for the same variable may be nested: they are destroyed in reverse order, so each
    // puts back what it found.
    ~Env() { previous_ ? ::setenv(name_, previous_->c_str(), 1) : ::unsetenv(name_); }

private:
    // Only the pointer is held, so the name must outlive the object; the string literals passed
    // here do.
    const char* name_;
    // Empty means that the variable was unset, which the destructor restores by unsetting it. A
    // variable set to an empty string is put back as such.
    std::optional<std::string> previous_;
};

TEST(WindowPlaces, TheFileIsInTheUsersConfigFolderAndNeverInOneOpenToAll) {
    ScratchConfig config;
    const fs::path scratch = config.Home();
    EXPECT_EQ(pf::WindowPlaces::DefaultFile(), scratch / "kv4mx-pavo" / "windows.json");
    {
        const fs::path home = scratch / "home";
        fs::create_directories(home);
        Env xdg("XDG_CONFIG_HOME", "relative/folder");  // not absolute: not used
        Env h("HOME", home.c_str());
        EXPECT_EQ(pf::WindowPlaces::DefaultFile(),
                  home / ".config" / "kv4mx-pavo" / "windows.json");
    }
    {
        // No HOME: the password database knows the user's home.
        Env xdg("XDG_CONFIG_HOME", nullptr);
        Env h("HOME", nullptr);
        const auto file = pf::WindowPlaces::DefaultFile();
        // The database may have no usable home for this user, so an absent result is accepted and
        // only a path that is given is checked.
        if (file) {
            EXPECT_THAT(file->string(), HasSubstr("/.config/kv4mx-pavo/windows.json"));
        }
    }
    {
        const fs::path open = scratch / "open";
        // The mode is set in a separate step, because the process's umask would normally strip
        // write permission from a newly made folder.
        fs::create_directories(open);
        ::chmod(open.c_str(), 0777);
        Env xdg("XDG_CONFIG_HOME", open.c_str());
        std::string why;
        EXPECT_FALSE(pf::WindowPlaces::DefaultFile(&why));
        EXPECT_THAT(why, HasSubstr("open for anyone to write in"));
        // Hides the outer setting for the same variable, so that HOME decides; at the end of the
        // scope this one is undone first.
        Env x2("XDG_CONFIG_HOME", nullptr);
        Env h("HOME", "/tmp");
        EXPECT_FALSE(pf::WindowPlaces::DefaultFile(&why)) << "a home of /tmp is open to all";
    }
}

TEST(WindowPlaces, KeepsEachWindowsPlaceWholeAndLeavesTheOthersAlone) {
    ScratchConfig config;
    pf::WindowPlaces& places = config.Places();
    EXPECT_FALSE(places.Get("Motion Scope")) << "nothing kept yet";
    EXPECT_FALSE(fs::exists(config.File())) << "reading writes nothing";
    // The negative x stands for a window left of the origin, and must come back with its sign.
    const pf::WindowPlace scope{-1200, 40, 900, 500, true}, machine{10, 20, 600, 300, false};
    ASSERT_TRUE(places.Put("Motion Scope", scope));
    // Another run of the program writes its own window meanwhile.
    pf::WindowPlaces other(config.File());
    // This Put must merge with what the file holds, and the first object must look at the file
    // again to see the result. A copy cached by either would lose one of the two entries.
    ASSERT_TRUE(other.Put("Machine", machine));
    EXPECT_EQ(places.Get("Motion Scope"), scope);
    EXPECT_EQ(places.Get("Machine"), machine);
    // Replaced in one step: no temporary is left beside it, and only the user may read it.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(config.File().parent_path())) {
        names.push_back(e.path().filename().string());
    }
    EXPECT_THAT(names, ElementsAre("windows.json"));
    // The folder keeps everyone else out; the file inside is written as any new file is.
    EXPECT_EQ(fs::status(config.File().parent_path()).permissions() & fs::perms::all,
              fs::perms::owner_all);
    EXPECT_TRUE(config.problems.empty());
}

TEST(WindowPlaces, AFileThatIsNotOursIsReportedAndSetAsideNotLost) {
    struct Case {
        const char* what;
        std::string text;
        const char* why;
    } cases[] = {
        {"not JSON", "{\"windows\": ", "it is not JSON text"},
        {"another format", R"({"format": "x", "version": 1, "windows": {}})", "is not a"},
        {"another version",
         R"({"format": "kv4mx-pavo window places", "version": 2, "windows": {}})",
         "its version is not 1"},
    };
    for (const Case& c : cases) {
        ScratchConfig config;
        fs::create_directories(config.File().parent_path());
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before the first Get reads it.
        std::ofstream(config.File()) << c.text;
        EXPECT_FALSE(config.Places().Get("Motion Scope")) << c.what;
        // Get reports the bad file once but does not move it; it is the Put below that sets it
        // aside, starts a new file and reports the ".bad" name last.
        ASSERT_EQ(config.problems.size(), 1u) << c.what;
        EXPECT_THAT(config.problems[0], HasSubstr(c.why)) << c.what;
        EXPECT_THAT(config.problems[0], HasSubstr(config.File().string())) << c.what;
        ASSERT_TRUE(config.Places().Put("Motion Scope", {1, 2, 300, 200, false})) << c.what;
        std::ifstream aside(config.File().string() + ".bad");
        std::string kept((std::istreambuf_iterator<char>(aside)), {});
        EXPECT_EQ(kept, c.text) << c.what << ": kept as it was";
        EXPECT_THAT(config.problems.back(), HasSubstr("windows.json.bad")) << c.what;
        EXPECT_EQ(config.Places().Get("Motion Scope"), (pf::WindowPlace{1, 2, 300, 200, false}));
    }
}

TEST(WindowPlaces, AnEntryThatIsNoPlaceIsIgnoredAndTheOthersStillServe) {
    ScratchConfig config;
    fs::create_directories(config.File().parent_path());
    // A has a width of zero, B a string for x and C a width beyond the accepted range. D is sound,
    // and the flag it leaves out reads as false.
    std::ofstream(config.File()) << R"({"format": "kv4mx-pavo window places", "version": 1,
        "windows": {"A": {"x": 1, "y": 2, "width": 0, "height": 5},
                    "B": {"x": "1", "y": 2, "width": 3, "height": 5},
                    "C": {"x": 1, "y": 2, "width": 99999999, "height": 5},
                    "D": {"x": 5, "y": 6, "width": 70, "height": 80}}})";
    for (const char* bad : {"A", "B", "C"}) {
        EXPECT_FALSE(config.Places().Get(bad)) << bad;
    }
    EXPECT_EQ(config.Places().Get("D"), (pf::WindowPlace{5, 6, 70, 80, false}));
    EXPECT_TRUE(config.problems.empty());
}

TEST(WindowPlaces, AFolderThatCannotBeWrittenIsReportedAndNothingElseHappens) {
    ScratchConfig config;
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes in any folder";
    }
    ::chmod(config.Home().c_str(), 0500);
    // Mode 0500 lets the folder be read and entered, but nothing can be created in it. The check
    // is an EXPECT, so that a failure still reaches the line that restores the mode; an ASSERT
    // would return and leave the folder locked.
    EXPECT_FALSE(config.Places().Put("Motion Scope", {1, 2, 300, 200, false}));
    ::chmod(config.Home().c_str(), 0700);
    ASSERT_EQ(config.problems.size(), 1u);
    EXPECT_THAT(config.problems[0], HasSubstr("cannot be kept"));
}

}  // namespace
}  // namespace pavo
