/*
 * Picks Qt's options out of a launcher's argument list and builds the argc and argv that Qt is
 * started with. Take copies a recognised option word for word, and the constructor later walks
 * those copies, so both rely on OptionName reading a word the same way. The constructor may set an
 * environment variable, so it has to run before Qt reads its platform choice.
 */
#include "app/ToolkitOptions.h"

#include <stdlib.h>

#include <algorithm>
#include <string_view>

namespace pavo {
namespace {

// The toolkit's options that take a value, as "-name value" or "-name=value".
constexpr std::string_view kWithValue[] = {
    "platform",      "platformpluginpath",
    "platformtheme", "plugin",
    "display",       "geometry",
    "style",         "stylesheet",
    "session",       "qwindowgeometry",
    "qwindowicon",   "qwindowtitle",
    "name",          "title",
    "qmljsdebugger", "fontengine",
    "dialogs",
};
// And those that are flags.
constexpr std::string_view kFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

template <std::size_t N>
bool Among(std::string_view name, const std::string_view (&list)[N]) {
    return std::find(std::begin(list), std::end(list), name) != std::end(list);
}

// "platform" for "-platform" and "--platform"; empty for anything else.
std::string_view OptionName(std::string_view arg) {
    if (arg.size() < 2 || arg[0] != '-')
        return {};
    // A bare "--" leaves an empty name, which Take treats as no option.
    arg.remove_prefix(arg[1] == '-' ? 2 : 1);
    return arg;
}

constexpr std::string_view kPlatform = "platform";

}  // namespace

bool ToolkitOptions::Take(const std::vector<std::string>& args, std::size_t& i,
                          std::vector<std::string>& out, std::string& error) {
    const std::string_view name = OptionName(args[i]);
    if (name.empty())
        return false;
    const auto equals = name.find('=');
    if (equals != std::string_view::npos) {
        if (!Among(name.substr(0, equals), kWithValue))
            return false;
        // Still returns true, because the word was recognised: the caller must look at `error` as
        // well as the result.
        if (equals + 1 == name.size())
            error = args[i] + " needs a value";
        out.push_back(args[i]);
        return true;
    }
    if (Among(name, kFlags)) {
        out.push_back(args[i]);
        return true;
    }
    if (!Among(name, kWithValue))
        return false;
    if (i + 1 >= args.size() || args[i + 1].empty()) {
        error = args[i] + " needs a value";
        return true;
    }
    out.push_back(args[i]);
    // The next word is the value even if it starts with a dash. Both words go in together, so a
    // separate "-platform" in `out` is followed by its value, which the constructor relies on.
    out.push_back(args[++i]);
    return true;
}

ToolkitOptions::ToolkitOptions(std::string program, const std::vector<std::string>& taken,
                               bool offscreen) {
    words_.push_back(std::move(program));
    for (std::size_t i = 0; i < taken.size(); ++i) {
        const std::string_view name = OptionName(taken[i]);
        // "--platform=xcb" gives the value "xcb"; "platformtheme=x" differs at the ninth character
        // and is passed on.
        const bool joined = name.substr(0, kPlatform.size() + 1) == "platform=";
        if (name == kPlatform || joined) {
            const std::string value =
                joined ? std::string(name.substr(kPlatform.size() + 1)) : taken[++i];
            if (!offscreen)
                ::setenv("QT_QPA_PLATFORM", value.c_str(), 1);
            continue;
        }
        words_.push_back(taken[i]);
    }
    // Pointers are taken only once words_ is complete, since growing the vector would move the
    // strings and leave them dangling.
    for (std::string& word : words_)
        argv_.push_back(word.data());
    argv_.push_back(nullptr);
    argc_ = static_cast<int>(words_.size());
}

}  // namespace pavo
