#pragma once

#include <stdexcept>
#include <string>

namespace pavo {

// A configuration file or document that cannot be used: one line naming the file, the place
// in it and the fault. The command stops, writes nothing, and exits with status 2.
class ConfigError : public std::runtime_error {
public:
    explicit ConfigError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace pavo
