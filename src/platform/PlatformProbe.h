#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

// Tells, before the toolkit is started, whether one of its window-system platforms can start
// on this machine: the toolkit itself aborts the process when its platform fails. Looks only
// at what the platform needs first (its plug-in file, the display server's socket, the frame
// buffer or DRM device), so the answer is cheap; what it cannot see is left to the toolkit.
class PlatformProbe {
public:
    using Getenv = std::function<const char*(const char*)>;

    // `pluginFolders`: the folders that hold the platform plug-in files (…/platforms).
    // `display`: the -display option, when one was given (it wins over DISPLAY).
    PlatformProbe(std::vector<std::string> pluginFolders, std::string display = {},
                  Getenv getenv = nullptr);

    // Why the platform `spec` ("xcb", "linuxfb:fb=/dev/fb1", ...) cannot start, in a few
    // words; empty when nothing was found against it.
    std::string Problem(std::string_view spec) const;

    // The platforms the toolkit tries when none is chosen, in its order.
    std::vector<std::string> Defaults() const;

    // The platforms that show nothing (off-screen rendering).
    static bool IsHeadless(std::string_view name);
    // The name of a platform spec, without its options ("linuxfb" for "linuxfb:fb=/dev/fb1").
    static std::string_view NameOf(std::string_view spec);
    // The Debian package holding the plug-in of the platform `name`; empty when not known.
    static std::string_view PackageOf(std::string_view name);

private:
    std::string Env(const char* name) const;
    std::string PluginProblem(std::string_view name) const;
    std::string X11Problem() const;
    std::string WaylandProblem() const;
    std::string FrameBufferProblem(std::string_view options) const;
    std::string DrmProblem() const;

    std::vector<std::string> pluginFolders_;
    std::string display_;
    Getenv getenv_;
};

}  // namespace pf
