#pragma once

#include <string>
#include <string_view>

namespace pavo {

// Writes a whole file or nothing, through the platform's one whole-file writer: the bytes go
// to a new file beside the target, which replaces the target only once it is complete and on
// the disk. A target that is not a regular file (a folder, a link, a device) is refused and
// left as it is. An existing target keeps its permissions.
class OutputFile {
public:
    // True when `path` now holds `bytes`; otherwise `error` says why in one line
    // ("cannot write PATH: ...") and the target is as it was.
    static bool Write(const std::string& path, std::string_view bytes, std::string& error);
};

}  // namespace pavo
