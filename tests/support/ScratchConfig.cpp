/*
 * Gives one test an empty configuration folder with a window-place store installed on it, and
 * undoes both on destruction. The constructor must set XDG_CONFIG_HOME before Restart, which takes
 * the store's default file and stops unless that file lies two levels below the folder.
 */
#include "support/ScratchConfig.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace pavo {

namespace fs = std::filesystem;

ScratchConfig::ScratchConfig() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info != nullptr ? info->name() : "bench";
    std::replace(name.begin(), name.end(), '/', '_');
    home_ =
        fs::path(::testing::TempDir()) / ("pavo_config_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(home_);
    fs::create_directories(home_);
    fs::permissions(home_, fs::perms::owner_all);
    if (const char* was = std::getenv("XDG_CONFIG_HOME")) {
        previous_ = was;
    }
    ::setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
    Restart();
}

ScratchConfig::~ScratchConfig() {
    // Uninstalled first, because the installed pointer refers to places_, which is destroyed right
    // after this body.
    pf::WindowPlaces::Install(nullptr);
    if (previous_) {
        ::setenv("XDG_CONFIG_HOME", previous_->c_str(), 1);
    } else {
        ::unsetenv("XDG_CONFIG_HOME");
    }
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing, which in a destructor
    // would end the program.
    fs::remove_all(home_, ec);
}

void ScratchConfig::Restart() {
    const auto file = pf::WindowPlaces::DefaultFile();
    EXPECT_TRUE(file.has_value());
    ASSERT_EQ(file->parent_path().parent_path(), home_) << "never the user's own settings";
    places_.emplace(*file);
    places_->onProblem = [this](const std::string& p) { problems.push_back(p); };
    pf::WindowPlaces::Install(&*places_);
}

std::string ScratchConfig::Text() const {
    std::ifstream in(places_->File());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace pavo
