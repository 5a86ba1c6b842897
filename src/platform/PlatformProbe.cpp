/*
 * Answers whether a Qt platform is likely to start by trying what it would need first, and puts
 * the reason in words when it is not. Problem cuts the name from the spec, checks that the plug-in
 * file exists, then hands over to the check for X11, Wayland, frame buffer or DRM. The helpers at
 * the top return 0 or an errno value, which those checks turn into text; an empty string means
 * nothing was found. Sockets and devices are closed again at once, so a probe holds nothing open,
 * though a silent remote X display can keep the caller waiting.
 */
#include "platform/PlatformProbe.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace pf {
namespace {

namespace fs = std::filesystem;

// The platform plug-ins of Debian's Qt 6: the file each lives in and the package that has it.
struct KnownPlugin {
    std::string_view name;
    std::string_view file;
    std::string_view package;
};
constexpr KnownPlugin kPlugins[] = {
    {"xcb", "libqxcb.so", "libqt6gui6"},
    {"linuxfb", "libqlinuxfb.so", "libqt6gui6"},
    {"offscreen", "libqoffscreen.so", "libqt6gui6"},
    {"minimal", "libqminimal.so", "libqt6gui6"},
    {"vkkhrdisplay", "libqvkkhrdisplay.so", "libqt6gui6"},
    {"eglfs", "libqeglfs.so", "libqt6opengl6"},
    {"minimalegl", "libqminimalegl.so", "libqt6opengl6"},
    {"vnc", "libqvnc.so", "qt6-qpa-plugins"},
    {"wayland", "libqwayland-generic.so", "qt6-wayland"},
    {"wayland-egl", "libqwayland-egl.so", "qt6-wayland"},
};

// Compares exactly, so the caller must pass a lower-case name without options. The pointer leads
// into the constant table and stays valid for the whole run.
const KnownPlugin* FindPlugin(std::string_view name) {
    for (const KnownPlugin& p : kPlugins) {
        if (p.name == name)
            return &p;
    }
    return nullptr;
}

// The cast through unsigned char matters: std::tolower is undefined for negative values, which a
// plain char can hold for bytes above 127.
std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// A stream socket connected to `address` of `length` bytes, closed again; 0 or the errno.
int TryConnect(int family, const sockaddr* address, socklen_t length) {
    // Non-blocking, so that connect returns at once and the wait below can be limited.
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return errno;
    int error = 0;
    if (::connect(fd, address, length) != 0) {
        // Saved before close, which may overwrite errno.
        error = errno;
        if (error == EINPROGRESS) {
            // A remote display gets a few seconds, as a client would wait for it.
            pollfd p{fd, POLLOUT, 0};
            socklen_t size = sizeof error;
            // The condition itself fills `error`: getsockopt writes the outcome of the finished
            // connect there, 0 on success or for instance ECONNREFUSED. Becoming writable alone
            // does not mean that the connection succeeded. When poll reports nothing within 5000
            // ms, the result is ETIMEDOUT.
            error = ::poll(&p, 1, 5000) == 1 &&
                            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0
                        ? error
                        : ETIMEDOUT;
        }
    }
    ::close(fd);
    return error;
}

// Connects to a local socket at `path`; `abstract` names one in the abstract namespace.
int ConnectLocal(const std::string& path, bool abstract) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t offset = abstract ? 1 : 0;
    // One byte is kept free for the NUL, which ends a path but leads an abstract name. With
    // Linux's 108-byte sun_path, a path may have 107 characters. The zeroed structure already
    // supplies that NUL in both cases.
    if (path.size() + offset >= sizeof address.sun_path)
        return ENAMETOOLONG;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    // An abstract name is delimited by this length alone, so a trailing NUL must not be counted or
    // it would name a different socket. A file path does count its closing NUL.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                               path.size() + (abstract ? 0 : 1));
    return TryConnect(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), length);
}

// The hints leave the family open, so IPv4 and IPv6 addresses are both tried, in the resolver's
// order, until one connects. On failure the error is that of the last address, and each address
// may use up the full wait of TryConnect.
int ConnectTcp(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return EHOSTUNREACH;
    int error = EHOSTUNREACH;
    for (addrinfo* a = found; a != nullptr && error != 0; a = a->ai_next)
        error = TryConnect(a->ai_family, a->ai_addr, a->ai_addrlen);
    ::freeaddrinfo(found);
    return error;
}

// The device at `path` opened for reading and writing, as the platform opens it; 0 or errno.
int TryOpenDevice(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

}  // namespace

PlatformProbe::PlatformProbe(std::vector<std::string> pluginFolders, std::string display,
                             Getenv getenv)
    : pluginFolders_(std::move(pluginFolders)),
      display_(std::move(display)),
      getenv_(getenv ? std::move(getenv) : Getenv([](const char* n) { return std::getenv(n); })) {}

// Unset and empty variables become the same empty string, so the checks treat them alike.
std::string PlatformProbe::Env(const char* name) const {
    const char* value = getenv_(name);
    return value != nullptr ? value : "";
}

// Compares the whole name in any letter case; a spec with options must go through NameOf first.
bool PlatformProbe::IsHeadless(std::string_view name) {
    const std::string lower = Lower(name);
    return lower == "offscreen" || lower == "minimal";
}

// Without a colon, find gives npos and substr returns the whole spec. The result is a view into
// `spec` and must not outlive its text.
std::string_view PlatformProbe::NameOf(std::string_view spec) {
    return spec.substr(0, spec.find(':'));
}

// The lowered copy is gone on return, but the view handed back points into the constant table.
std::string_view PlatformProbe::PackageOf(std::string_view name) {
    const KnownPlugin* plugin = FindPlugin(Lower(name));
    return plugin != nullptr ? plugin->package : std::string_view();
}

std::vector<std::string> PlatformProbe::Defaults() const {
    if (!Env("WAYLAND_DISPLAY").empty() || Env("XDG_SESSION_TYPE") == "wayland")
        return {"wayland", "xcb"};
    return {"xcb"};
}

std::string PlatformProbe::Problem(std::string_view spec) const {
    const std::string name = Lower(NameOf(spec));
    if (IsHeadless(name))
        return {};
    // The plug-in comes before the display or device, since without its file the platform cannot
    // load whatever the machine offers.
    if (std::string problem = PluginProblem(name); !problem.empty())
        return problem;
    // Taken from the original spec, not the lowered name, so device paths keep their letter case.
    // Lowering does not change the length: "linuxfb:fb=/dev/fb1" skips 7 characters and the colon,
    // leaving "fb=/dev/fb1".
    const std::string_view options =
        spec.size() > name.size() ? spec.substr(name.size() + 1) : std::string_view();
    if (name == "xcb")
        return X11Problem();
    // A prefix test, so "wayland-egl" gets the same check as "wayland".
    if (name.rfind("wayland", 0) == 0)
        return WaylandProblem();
    if (name == "linuxfb")
        return FrameBufferProblem(options);
    if (name == "eglfs")
        return DrmProblem();
    return {};
}

std::string PlatformProbe::PluginProblem(std::string_view name) const {
    const KnownPlugin* plugin = FindPlugin(name);
    if (plugin == nullptr)
        return {};  // a plug-in of its own: the toolkit says whether it has one
    std::error_code ec;
    for (const std::string& folder : pluginFolders_) {
        // The error_code overload does not throw; a folder that cannot be read counts as one
        // without the file.
        if (fs::exists(fs::path(folder) / plugin->file, ec))
            return {};
    }
    return "its plug-in is not installed (install the package " + std::string(plugin->package) +
           ")";
}

std::string PlatformProbe::X11Problem() const {
    const std::string display = display_.empty() ? Env("DISPLAY") : display_;
    if (display.empty())
        return "no X display is named (DISPLAY is not set)";
    // The last colon separates host and number, and a screen after the dot is dropped: "host:10.0"
    // gives host "host" and number "10".
    const auto colon = display.rfind(':');
    const std::string host = colon == std::string::npos ? "" : display.substr(0, colon);
    const std::string number =
        colon == std::string::npos
            ? ""
            : display.substr(colon + 1, display.find('.', colon) - colon - 1);
    // Four digits at most keep std::stoi from overflowing and the TCP port valid: display 9999
    // would be port 15999.
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos ||
        number.size() > 4)
        return "\"" + display + "\" is not an X display name";
    int error = 0;
    if (!host.empty() && host[0] == '/') {
        error = ConnectLocal(host, false);
    } else if (host.empty() || host == "unix") {
        const std::string socket = "/tmp/.X11-unix/X" + number;
        // The abstract socket is tried first, then the file of the same name; if both fail, the
        // message carries the error of the file.
        error = ConnectLocal(socket, true);
        if (error != 0)
            error = ConnectLocal(socket, false);
    } else {
        error = ConnectTcp(host, 6000 + std::stoi(number));
    }
    if (error == 0)
        return {};
    return "the X display " + display + " does not answer (" + std::strerror(error) + ")";
}

std::string PlatformProbe::WaylandProblem() const {
    if (!Env("WAYLAND_SOCKET").empty())
        return {};  // a connection handed over by whoever started the program
    std::string name = Env("WAYLAND_DISPLAY");
    if (name.empty())
        name = "wayland-0";
    std::string path = name;
    // An absolute WAYLAND_DISPLAY is used as it is; otherwise "wayland-0" with the runtime folder
    // /run/user/1000 becomes /run/user/1000/wayland-0.
    if (name[0] != '/') {
        const std::string runtime = Env("XDG_RUNTIME_DIR");
        if (runtime.empty())
            return "XDG_RUNTIME_DIR is not set, so the Wayland display " + name +
                   " cannot be found";
        path = runtime + "/" + name;
    }
    if (const int error = ConnectLocal(path, false); error != 0)
        return "no Wayland server answers at " + path + " (" + std::strerror(error) + ")";
    return {};
}

std::string PlatformProbe::FrameBufferProblem(std::string_view options) const {
    // With this variable set to something other than "0", the check is made on the DRM device and
    // the options are not looked at.
    if (!Env("QT_QPA_FB_DRM").empty() && Env("QT_QPA_FB_DRM") != "0")
        return DrmProblem();
    std::string device;
    for (std::string_view rest = options; !rest.empty();) {
        const std::string_view option = rest.substr(0, rest.find(':'));
        // Removes the option and its colon; the last option has no colon, and the min keeps the
        // removal within the text. When "fb=" occurs more than once, the last one wins.
        rest.remove_prefix(std::min(rest.size(), option.size() + 1));
        if (option.rfind("fb=", 0) == 0)
            device = std::string(option.substr(3));
    }
    std::error_code ec;
    if (device.empty()) {
        for (const char* known : {"/dev/fb0", "/dev/graphics/fb0"}) {
            if (fs::exists(known, ec)) {
                device = known;
                break;
            }
        }
        if (device.empty())
            return "there is no frame buffer device (/dev/fb0); name one with "
                   "-platform linuxfb:fb=/dev/fbN";
    }
    if (const int error = TryOpenDevice(device); error != 0)
        return "the frame buffer device " + device + " cannot be opened (" + std::strerror(error) +
               ")";
    return {};
}

std::string PlatformProbe::DrmProblem() const {
    const std::string integration = Env("QT_QPA_EGLFS_INTEGRATION");
    if (!integration.empty() && integration.rfind("eglfs_kms", 0) != 0)
        return {};  // a board's own EGL integration, which needs no DRM device
    std::error_code ec;
    std::vector<std::string> cards;
    // A missing or unreadable /dev/dri sets `ec`, which skips the loop and leaves the list empty.
    // Advancing by increment(ec) avoids the exception that ++ could throw.
    for (fs::directory_iterator it("/dev/dri", ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string().rfind("card", 0) == 0)
            cards.push_back(it->path().string());
    }
    if (cards.empty())
        return "there is no DRM device (/dev/dri/card0)";
    // Directory order is unspecified, so sorting makes the choice repeatable. Only the first card
    // is opened, and the order is that of text: card10 comes before card2.
    std::sort(cards.begin(), cards.end());
    if (const int error = TryOpenDevice(cards.front()); error != 0)
        return "the DRM device " + cards.front() + " cannot be opened (" + std::strerror(error) +
               ")";
    return {};
}

}  // namespace pf
