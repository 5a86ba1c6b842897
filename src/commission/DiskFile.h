#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pavo {

// A whole small file from the controller's disk (or a host path), read through the
// platform's file.
class DiskFile {
public:
    // Far beyond any profile, plan or configuration; a bigger file is not one.
    static constexpr std::size_t kLargest = 4 * 1024 * 1024;

    // The bytes at `path`; nothing when no file is there. A FileFault names a file that is
    // there but cannot be read (not a regular file, unreadable, too large).
    static std::optional<std::string> Read(std::string_view path);
};

}  // namespace pavo
