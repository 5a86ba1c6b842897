#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace pavo {

// `kv4mx-pavo config ...`: shows, exports, imports and compares configuration files. Needs
// no display and no driver. Exit status: 0 done (diff: the files are equal), 1 diff found a
// difference, 2 a bad file or bad arguments, with one line on `err` saying which.
class ConfigCommand {
public:
    // `args` are the words after "config".
    static int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
    static void PrintUsage(std::ostream& out);
};

}  // namespace pavo
