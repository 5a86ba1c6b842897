#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace pavo {

using Json = nlohmann::ordered_json;

// A plan, a profile or a results file that cannot be used: one line naming the file, the
// place in it and the fault ("plan.json: sequences[1].speed: 0 is below 1").
class FileFault : public std::runtime_error {
public:
    explicit FileFault(const std::string& message) : std::runtime_error(message) {}
};

// The members of one JSON object, read with their place named in every fault. A key that is
// not read by the time Done() is called is a fault, so a misspelt key is never ignored.
class JsonFields {
public:
    // `name` names the file, `place` the object within it ("sequences[1]"; empty: the top).
    JsonFields(const Json& object, std::string name, std::string place);

    bool Has(std::string_view key) const;
    int64_t Integer(std::string_view key, int64_t min, int64_t max,
                    std::optional<int64_t> fallback = std::nullopt);
    double Number(std::string_view key, double min, double max,
                  std::optional<double> fallback = std::nullopt);
    std::string Text(std::string_view key, std::optional<std::string> fallback = std::nullopt);
    bool Flag(std::string_view key, std::optional<bool> fallback = std::nullopt);
    // One of `choices`.
    std::string Choice(std::string_view key, std::initializer_list<std::string_view> choices,
                       std::optional<std::string> fallback = std::nullopt);
    // The member itself (nothing when absent), marked read.
    const Json* Member(std::string_view key);
    void Done() const;

    // "sequences[1].speed"
    std::string Place(std::string_view key) const;
    [[noreturn]] void Fail(std::string_view key, const std::string& fault) const;

    // Parses `text`, refusing a key given twice in one object (which of the two was meant
    // cannot be known) and any JSON error, naming `name`.
    static Json Parse(std::string_view text, const std::string& name);

private:
    const Json* Find(std::string_view key, bool required);

    const Json& object_;
    std::string name_;
    std::string place_;
    std::set<std::string, std::less<>> read_;
};

}  // namespace pavo
