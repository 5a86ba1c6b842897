/*
 * Reads typed values out of one JSON object and turns a fault into a FileFault with file, place
 * and reason. The typed readers go through Find, which notes the key in read_; Done then compares
 * the object's keys with that set, so it must be called after the last read, optional ones
 * included. Leaving out the fallback makes a key required. Parse supplies the document that such
 * readers work on.
 */
#include "commission/JsonFields.h"

#include <cmath>
#include <sstream>

#include "cli/ConfigError.h"
#include "cli/JsonText.h"

namespace pavo {

// The object is held by reference, so the Json must outlive this reader.
JsonFields::JsonFields(const Json& object, std::string name, std::string place)
    : object_(object), name_(std::move(name)), place_(std::move(place)) {
    if (!object_.is_object()) {
        throw FileFault(name_ + ": " + (place_.empty() ? std::string("the top") : place_) +
                        ": not a JSON object");
    }
}

std::string JsonFields::Place(std::string_view key) const {
    return place_.empty() ? std::string(key) : place_ + "." + std::string(key);
}

void JsonFields::Fail(std::string_view key, const std::string& fault) const {
    throw FileFault(name_ + ": " + Place(key) + ": " + fault);
}

// Looks without marking the key as read, so a key only asked for here is still unknown to Done().
bool JsonFields::Has(std::string_view key) const {
    return object_.find(std::string(key)) != object_.end();
}

const Json* JsonFields::Find(std::string_view key, bool required) {
    const auto it = object_.find(std::string(key));
    if (it == object_.end()) {
        if (required)
            Fail(key, "missing");
        return nullptr;
    }
    read_.insert(std::string(key));
    return &*it;
}

const Json* JsonFields::Member(std::string_view key) {
    return Find(key, false);
}

int64_t JsonFields::Integer(std::string_view key, int64_t min, int64_t max,
                            std::optional<int64_t> fallback) {
    // A missing key without a fallback throws inside Find, so a null here means the fallback holds
    // a value; it is returned without a range check.
    const Json* value = Find(key, !fallback);
    if (value == nullptr)
        return *fallback;
    const auto range = [&] {
        Fail(key,
             value->dump() + " is outside " + std::to_string(min) + ".." + std::to_string(max));
    };
    // 1e3 and 1000 are the same whole number in JSON.
    if (value->is_number_float()) {
        // 1000.0 passes as 1000, 2.5 is refused, and 1e30 stops at the range check before the
        // cast, which has no defined result for it.
        const double number = value->get<double>();
        if (std::trunc(number) != number)
            Fail(key, value->dump() + " is not a whole number");
        if (number < static_cast<double>(min) || number > static_cast<double>(max))
            range();
        return static_cast<int64_t>(number);
    }
    if (!value->is_number_integer())
        Fail(key, value->dump() + " is not a whole number");
    // Compared as unsigned first: 18446744073709551615 read as int64_t would become -1 and could
    // slip past a minimum of -1.
    if (value->is_number_unsigned() && value->get<uint64_t>() > static_cast<uint64_t>(max))
        range();
    const int64_t number = value->get<int64_t>();
    if (number < min || number > max)
        range();
    return number;
}

double JsonFields::Number(std::string_view key, double min, double max,
                          std::optional<double> fallback) {
    const Json* value = Find(key, !fallback);
    if (value == nullptr)
        return *fallback;
    if (!value->is_number())
        Fail(key, value->dump() + " is not a number");
    const double number = value->get<double>();
    // Written as a negated test so that NaN, which fails both comparisons, is refused too.
    if (!(number >= min && number <= max)) {
        std::ostringstream limits;
        limits << min << ".." << max;
        Fail(key, value->dump() + " is outside " + limits.str());
    }
    return number;
}

std::string JsonFields::Text(std::string_view key, std::optional<std::string> fallback) {
    const Json* value = Find(key, !fallback);
    if (value == nullptr)
        return *fallback;
    if (!value->is_string())
        Fail(key, value->dump() + " is not a text");
    return value->get<std::string>();
}

bool JsonFields::Flag(std::string_view key, std::optional<bool> fallback) {
    const Json* value = Find(key, !fallback);
    if (value == nullptr)
        return *fallback;
    if (!value->is_boolean())
        Fail(key, value->dump() + " is not true or false");
    return value->get<bool>();
}

std::string JsonFields::Choice(std::string_view key,
                               std::initializer_list<std::string_view> choices,
                               std::optional<std::string> fallback) {
    // The fallback passes through the same comparison, so a default that is not among the choices
    // fails like a wrong text in the file.
    const std::string text = Text(key, std::move(fallback));
    std::string listed;
    for (const std::string_view choice : choices) {
        if (choice == text)
            return text;
        listed += (listed.empty() ? "" : ", ") + std::string(choice);
    }
    Fail(key, "\"" + text + "\" is not one of " + listed);
}

void JsonFields::Done() const {
    for (auto it = object_.begin(); it != object_.end(); ++it) {
        if (read_.find(it.key()) == read_.end())
            Fail(it.key(), "unknown key");
    }
}

Json JsonFields::Parse(std::string_view text, const std::string& name) {
    try {
        return JsonText::Parse(text, name);
    } catch (const ConfigError& e) {
        // Changes the parser's exception type, so callers catch FileFault for syntax and content
        // faults alike.
        throw FileFault(e.what());
    }
}

}  // namespace pavo
