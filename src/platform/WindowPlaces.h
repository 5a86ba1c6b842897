#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Geometry.h"

namespace pf {

// Where a window was: its frame's top left corner on the screens, the size of its inside,
// and whether it was maximised (the place and size are then those it returns to).
struct WindowPlace {
    int x = 0, y = 0;
    int width = 0, height = 0;
    bool maximized = false;
    bool operator==(const WindowPlace&) const = default;
};

// The places of the tool windows, kept from one run to the next in a small file of their own,
// one entry per window name. Each read and write goes to the file, so two runs of the program
// keep each other's windows; a write replaces the whole file in one step. A file that cannot
// be read as one is set aside (NAME.bad) before the first write and reported, never lost.
class WindowPlaces {
public:
    explicit WindowPlaces(std::filesystem::path file);

    // $XDG_CONFIG_HOME/kv4mx-pavo/windows.json, else ~/.config/kv4mx-pavo/windows.json from
    // $HOME or the password database; nothing (and `why` set) when there is no home, or the
    // folder is open for anyone to write in.
    static std::optional<std::filesystem::path> DefaultFile(std::string* why = nullptr);

    const std::filesystem::path& File() const { return file_; }
    std::optional<WindowPlace> Get(std::string_view name);
    // False (and the reason reported) when the file could not be written.
    bool Put(std::string_view name, const WindowPlace& place);

    // Told each problem once, in a sentence naming the file.
    std::function<void(const std::string&)> onProblem;

    // The store the tool windows use; none (the default, and in tests) keeps their places for
    // the run only.
    static WindowPlaces* Installed();
    static void Install(WindowPlaces* places);

private:
    void Report(const std::string& problem);

    std::filesystem::path file_;
    std::string lastProblem_;
};

}  // namespace pf
