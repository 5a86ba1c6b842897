#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/ConfigFile.h"
#include "support/ScratchDisk.h"

namespace pavo {

// A scratch folder for one test, with what the config tests read and write there.
class CliFiles {
public:
    std::filesystem::path Path(const std::string& name) const { return disk_.Root() / name; }
    std::string Write(const std::string& name, const std::string& bytes) const;
    std::string WriteImage(const std::string& name, const ConfigFile::Image& image) const;
    static std::string Read(const std::filesystem::path& path);
    // Names of the folder's entries, sorted.
    std::vector<std::string> Entries() const;

    struct Result {
        int status;
        std::string out;
        std::string err;
    };
    // `kv4mx-pavo config ARGS...` in this process.
    static Result Config(const std::vector<std::string>& args);
    // `body` in a child process whose standard output is `stdoutPath` (opened for writing)
    // and whose standard error is caught: its exit status and its error text.
    static Result WithStdoutTo(const std::string& stdoutPath, const std::function<int()>& body);

private:
    ScratchDisk disk_;
};

}  // namespace pavo
