/*
 * Parses JSON through nlohmann's parser with a callback that watches the keys, and turns both
 * repeated keys and parser errors into ConfigError.
 */
#include "cli/JsonText.h"

#include <set>
#include <string>
#include <vector>

#include "cli/ConfigError.h"

namespace pavo {

nlohmann::ordered_json JsonText::Parse(std::string_view text, std::string_view name) {
    using Json = nlohmann::ordered_json;
    const auto fail = [&](const std::string& what) {
        throw ConfigError(std::string(name) + ": " + what);
    };
    // One set of keys for each object still open, innermost last. {"a":{"a":1}} is therefore
    // accepted, while {"a":1,"a":2} is refused at the second key.
    std::vector<std::set<std::string>> keys;
    const Json::parser_callback_t refuseRepeats = [&](int, Json::parse_event_t event,
                                                      Json& parsed) {
        if (event == Json::parse_event_t::object_start)
            keys.emplace_back();
        if (event == Json::parse_event_t::object_end && !keys.empty())
            keys.pop_back();
        if (event == Json::parse_event_t::key && !keys.empty()) {
            const std::string key = parsed.get<std::string>();
            if (!keys.back().insert(key).second)
                fail("the key \"" + key + "\" is given twice in one object");
        }
        // True keeps the parsed value; false would make the parser drop it from the result.
        return true;
    };
    try {
        return Json::parse(text.begin(), text.end(), refuseRepeats);
    } catch (const Json::exception& e) {
        // Every error of the reader, a number too large for a double among them. The
        // library's text after its "[json.exception...] " tag names line and column.
        std::string what = e.what();
        const auto tag = what.find("] ");
        if (tag != std::string::npos)
            what = what.substr(tag + 2);
        fail("not valid JSON: " + what);
    }
    // Not reached, as `fail` always throws; it gives the function a return on every path.
    return {};
}

}  // namespace pavo
