#pragma once

#include <filesystem>
#include <string>

namespace pavo {

// A controller disk of its own for one test: an empty folder that is the disk's root while
// the object lives; the previous root comes back and the folder goes when it is destroyed.
class ScratchDisk {
public:
    // The folder is named after the running test.
    ScratchDisk();
    ~ScratchDisk();
    ScratchDisk(const ScratchDisk&) = delete;
    ScratchDisk& operator=(const ScratchDisk&) = delete;

    // Empties the folder again.
    void Wipe();
    // The host file the default configuration path maps to.
    std::filesystem::path DefaultConfigFile() const;

private:
    std::filesystem::path root_;
    std::filesystem::path previousRoot_;
};

}  // namespace pavo
