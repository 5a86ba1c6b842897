#pragma once

#include <filesystem>
#include <string>

namespace pavo {

// A controller disk of its own for one test: an empty folder that is the disk's root while
// the object lives; the previous root comes back and the folder goes when it is destroyed.
class ScratchDisk {
public:
    // The folder is named after the running test (and the process, so parallel runs of
    // equally named tests never share one).
    ScratchDisk();
    ~ScratchDisk();
    ScratchDisk(const ScratchDisk&) = delete;
    ScratchDisk& operator=(const ScratchDisk&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    // Empties the folder (it is there, and empty, from the start).
    void Wipe();
    // The host file the default configuration path maps to.
    std::filesystem::path DefaultConfigFile() const;

private:
    std::filesystem::path root_;
    std::filesystem::path previousRoot_;
};

}  // namespace pavo
