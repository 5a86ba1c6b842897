/*
 * Keeps window places in one JSON document, read anew for each lookup and each change. Load sorts
 * the file into missing, good or bad, and Get and Put act on its verdict: Get only reads, while
 * Put makes the folder, moves a bad file aside, sets one entry and writes the whole document back.
 * FromJson checks a single entry, and only when Get asks for it. Problems met by either go through
 * Report to the owner's callback. DefaultFile only works out a path, and Install shares one store
 * through a global pointer.
 */
#include "platform/WindowPlaces.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "platform/WholeFileWriter.h"

namespace pf {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Put writes this text and Load demands it back, so changing it turns the files already on disk
// into bad ones that the next Put sets aside. The same goes for kVersion.
constexpr const char* kFormat = "kv4mx-pavo window places";
constexpr int kVersion = 1;
constexpr size_t kMaxFileBytes = 64 * 1024;  // a few windows' places; anything larger is not ours

// Not owned: nothing here deletes it, so an installed store must outlive its use or be replaced
// with Install(nullptr) first.
WindowPlaces* g_installed = nullptr;

std::string Errno() {
    return std::strerror(errno);
}

// Folders anyone may write in (such as /tmp) hold no settings of ours: another user could
// put a file of theirs in our place.
bool OpenToAll(const fs::path& folder) {
    // A folder that does not exist yet passes, since MakeFolder will create it private. stat
    // follows links, so a linked folder is judged by where it leads. The sticky bit makes no
    // difference: mode 1777 still has the write bit for others.
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && (st.st_mode & S_IWOTH) != 0;
}

// Makes `folder` and its missing parents, private to the user as the XDG rules ask.
bool MakeFolder(const fs::path& folder, std::string& error) {
    fs::path built;
    for (const fs::path& part : folder) {
        built /= part;
        // For /home/u/.config this tries /, /home, /home/u and then the whole path. EEXIST is the
        // normal answer for the upper ones, whose permissions stay as they are; 0700 applies only
        // to folders made here.
        if (::mkdir(built.c_str(), 0700) != 0 && errno != EEXIST) {
            error = "cannot create the folder " + built.string() + ": " + Errno();
            return false;
        }
    }
    return true;
}

// The whole of `bytes` as `path`, in one step: a temporary file in the same folder, flushed
// to the disk, then renamed over it. Nothing is left half-written when any step fails.
enum class Read { Missing, Good, Bad };

// The file's entries; `why` says what is wrong with a bad one.
Read Load(const fs::path& path, json& windows, std::string& why) {
    // Emptied first, so a missing or bad file leaves an object the callers can search and add to.
    windows = json::object();
    std::error_code ec;
    // The link itself is examined, not its destination, so a symbolic link is refused below as not
    // regular.
    const auto status = fs::symlink_status(path, ec);
    if (ec || status.type() == fs::file_type::not_found) {
        return Read::Missing;
    }
    if (status.type() != fs::file_type::regular) {
        why = "it is not a regular file";
        return Read::Bad;
    }
    // If the size cannot be read, file_size returns the largest value of its type, so that case is
    // refused here too.
    if (fs::file_size(path, ec) > kMaxFileBytes) {
        why = "it is larger than a file of window places can be";
        return Read::Bad;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // This catches a file that could not be opened. An empty file gets past it and is refused
    // below as not JSON text.
    if (!in) {
        why = "it cannot be read";
        return Read::Bad;
    }
    const json doc = json::parse(text.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        why = "it is not JSON text";
        return Read::Bad;
    }
    // contains must come before the [] lookup, because a const JSON object may not be indexed with
    // a key it lacks.
    if (doc.value("format", "") != kFormat || !doc.contains("windows") ||
        !doc["windows"].is_object()) {
        why = std::string("it is not a \"") + kFormat + "\" file";
        return Read::Bad;
    }
    // The type is tested before the value is fetched, so 1.0 or "1" is refused like any other
    // version.
    if (!doc.contains("version") || !doc["version"].is_number_integer() ||
        doc["version"].get<long long>() != kVersion) {
        why = "its version is not " + std::to_string(kVersion);
        return Read::Bad;
    }
    windows = doc["windows"];
    return Read::Good;
}

// One damaged entry costs only its own window: the result is empty and the file's other entries
// stay usable. All four numbers must be present as integers, so 10.5 is refused.
std::optional<WindowPlace> FromJson(const json& j) {
    if (!j.is_object()) {
        return std::nullopt;
    }
    WindowPlace p;
    int* fields[] = {&p.x, &p.y, &p.width, &p.height};
    const char* names[] = {"x", "y", "width", "height"};
    for (size_t i = 0; i < 4; ++i) {
        const auto it = j.find(names[i]);
        if (it == j.end() || !it->is_number_integer()) {
            return std::nullopt;
        }
        // Read wide and range-checked before narrowing, so 3000000000 is refused instead of
        // wrapping round in an int.
        const long long v = it->get<long long>();
        // Far beyond any screen: a hand-edited or damaged entry, not a place.
        if (v < -100000 || v > 100000) {
            return std::nullopt;
        }
        *fields[i] = int(v);
    }
    // x and y may be negative, as on a screen left of the main one, but a size must be at least 1
    // by 1.
    if (p.width <= 0 || p.height <= 0) {
        return std::nullopt;
    }
    p.maximized = j.value("maximized", false);
    return p;
}

}  // namespace

WindowPlaces::WindowPlaces(fs::path file) : file_(std::move(file)) {}

std::optional<fs::path> WindowPlaces::DefaultFile(std::string* why) {
    fs::path base;
    std::vector<fs::path> checked;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative or empty value is ignored as if the variable were not set; the same test is
    // applied to HOME.
    if (config != nullptr && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        std::string folder = home != nullptr && home[0] == '/' ? home : "";
        if (folder.empty()) {
            std::vector<char> buffer(16384);
            passwd entry{};
            passwd* found = nullptr;
            if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
                found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') {
                // Copied into a string here because pw_dir points into the buffer, which goes away
                // with this block.
                folder = found->pw_dir;
            }
        }
        if (folder.empty()) {
            if (why != nullptr) {
                *why = "no home folder is known (HOME is not set and the user has no entry)";
            }
            return std::nullopt;
        }
        base = fs::path(folder) / ".config";
        checked.push_back(folder);
    }
    const fs::path own = base / "kv4mx-pavo";
    checked.push_back(base);
    checked.push_back(own);
    // With HOME=/home/u this checks /home/u, /home/u/.config and the program's own folder; one
    // open folder is enough to refuse. When XDG_CONFIG_HOME is used, the home folder is not looked
    // at.
    for (const fs::path& folder : checked) {
        if (OpenToAll(folder)) {
            if (why != nullptr) {
                *why = folder.string() + " is open for anyone to write in";
            }
            return std::nullopt;
        }
    }
    return own / "windows.json";
}

// A missing file, an unknown name and a damaged entry all give nothing without a report; only a
// bad file is reported. The bad file is left where it is for Put to move.
std::optional<WindowPlace> WindowPlaces::Get(std::string_view name) {
    json windows;
    std::string why;
    if (Load(file_, windows, why) == Read::Bad) {
        Report("The window places in " + file_.string() + " are not used: " + why + ".");
        return std::nullopt;
    }
    const auto it = windows.find(std::string(name));
    return it == windows.end() ? std::nullopt : FromJson(*it);
}

bool WindowPlaces::Put(std::string_view name, const WindowPlace& place) {
    std::string error;
    if (!MakeFolder(file_.parent_path(), error)) {
        Report("The window places cannot be kept: " + error + ".");
        return false;
    }
    json windows;
    std::string why;
    if (Load(file_, windows, why) == Read::Bad) {
        const fs::path aside = file_.string() + ".bad";
        // The bad file must be out of the way before the write below replaces it, so a failed
        // rename ends the call with nothing written. An earlier .bad file is replaced.
        if (::rename(file_.c_str(), aside.c_str()) != 0) {
            Report("The window places cannot be kept: " + file_.string() + " is not used (" + why +
                   ") and cannot be set aside: " + Errno() + ".");
            return false;
        }
        Report("The window places in " + file_.string() + " were not used (" + why +
               "); the file was kept as " + aside.string() + ".");
        windows = json::object();
    }
    // Only this entry changes; the others go back as they were read, even ones FromJson would
    // refuse.
    windows[std::string(name)] = {{"x", place.x},
                                  {"y", place.y},
                                  {"width", place.width},
                                  {"height", place.height},
                                  {"maximized", place.maximized}};
    const json doc = {{"format", kFormat}, {"version", kVersion}, {"windows", windows}};
    if (!WholeFileWriter::WriteWhole(file_.string(), doc.dump(2) + "\n", error,
                                     WholeFileWriter::Paths::HostOnly)) {
        Report("The window places cannot be kept: " + error + ".");
        return false;
    }
    return true;
}

void WindowPlaces::Report(const std::string& problem) {
    // Only the last problem is remembered: the same sentence twice in a row is told once, but A,
    // B, A is told three times.
    if (problem == lastProblem_) {
        return;
    }
    // Stored before the callback runs, so a handler that leads back here with the same problem
    // returns at once.
    lastProblem_ = problem;
    if (onProblem) {
        onProblem(problem);
    }
}

WindowPlaces* WindowPlaces::Installed() {
    return g_installed;
}

void WindowPlaces::Install(WindowPlaces* places) {
    g_installed = places;
}

}  // namespace pf
