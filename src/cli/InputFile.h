#pragma once

#include <cstddef>
#include <string>

namespace pavo {

// Reads what the config sub-commands are given: a file, a device, or a pipe that has a
// writer (`/dev/stdin`, `<(cat a)`). The path is opened without blocking, so a named pipe
// that nobody writes to is refused at once instead of waiting for ever. Every fault raises
// ConfigError with one line naming the path.
class InputFile {
public:
    // Far beyond any exported document; a bigger input is not one.
    static constexpr std::size_t kLargest = 4 * 1024 * 1024;

    static std::string Read(const std::string& path);
};

}  // namespace pavo
