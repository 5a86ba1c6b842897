#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/WindowPlaces.h"

namespace pavo {

// For its lifetime: XDG_CONFIG_HOME in a scratch folder of the running test, and a store of
// window places there installed for the tool windows, so nothing reaches the user's own
// settings. The problems the store reports are collected.
class ScratchConfig {
public:
    ScratchConfig();
    ~ScratchConfig();
    ScratchConfig(const ScratchConfig&) = delete;
    ScratchConfig& operator=(const ScratchConfig&) = delete;

    const std::filesystem::path& Home() const { return home_; }  // XDG_CONFIG_HOME
    std::filesystem::path File() const { return places_->File(); }
    pf::WindowPlaces& Places() { return *places_; }
    // A fresh store over the same file, as the next run of the program has.
    void Restart();
    std::string Text() const;  // the file's text; empty when there is none

    std::vector<std::string> problems;

private:
    std::filesystem::path home_;
    std::optional<std::string> previous_;
    std::optional<pf::WindowPlaces> places_;
};

}  // namespace pavo
