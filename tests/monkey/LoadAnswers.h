#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace pavo {

// The answers a user may give to "&Load Config"'s file dialog: cancel, the file the program
// saved, a well-made file, a file from a foreign tool with any byte values, one that marks
// the modules absent, files too short or too long, a missing file and a folder. The files
// are made in `folder` from `seed`.
class LoadAnswers {
public:
    LoadAnswers(std::filesystem::path folder, uint32_t seed);

    struct Answer {
        std::string kind;                 // for the trail of events and the counts
        std::optional<std::string> path;  // nothing: the user cancels
    };
    Answer Pick(std::mt19937& rng) const;

private:
    void Write(const std::string& name, const std::vector<uint8_t>& bytes);

    std::filesystem::path folder_;
    std::vector<Answer> answers_;
};

}  // namespace pavo
