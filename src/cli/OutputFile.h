#pragma once

#include <string>
#include <string_view>

namespace pavo {

// Writes a whole file or nothing: the bytes go to a new file beside the target, which
// replaces the target only once it is complete and on the disk. A link at the target's name
// is replaced, never followed. An existing target keeps its permissions.
class OutputFile {
public:
    // True when `path` now holds `bytes`; otherwise `error` says why and the target is as
    // it was.
    static bool Write(const std::string& path, std::string_view bytes, std::string& error);
};

}  // namespace pavo
