#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

namespace pavo {

// A JSON document as the command line reads one: a key given twice in one object is refused
// (which of the two was meant cannot be known, and keeping either would quietly lose the
// other), and every error of the reader is named with its line and column. A fault raises
// ConfigError with one line naming `name`.
class JsonText {
public:
    static nlohmann::ordered_json Parse(std::string_view text, std::string_view name);
};

}  // namespace pavo
