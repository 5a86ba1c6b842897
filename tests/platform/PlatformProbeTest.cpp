/*
 * Checks which display platforms can be started here, and the exact sentence given when one
 * cannot. The fixture fills a scratch folder with plug-in files and keeps a map in place of the
 * environment; each call of Probe builds a new probe over both, so a test changes a file or
 * variable and asks again. Problem answers with an empty string when nothing stands in the way.
 * Local sockets opened by the tests play the display servers, while a few device checks depend on
 * the machine and run only where the device is absent.
 */
#include "platform/PlatformProbe.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "support/ScratchDisk.h"

namespace pf {
namespace {

namespace fs = std::filesystem;
using pavo::ScratchDisk;

// A listening local socket at `path` (abstract when `abstract`), closed with the object.
class Listener {
public:
    // The length counts one byte beyond the path: the closing zero of a file path, or the leading
    // zero that marks an abstract name. Both are there because the address starts zeroed. An
    // abstract name is compared over its full length, so the count must be exact.
    Listener(const std::string& path, bool abstract) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + (abstract ? 1 : 0), path.data(), path.size());
        const auto length =
            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
        ok_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
              ::listen(fd_, 4) == 0;
    }
    // Closing frees an abstract name at once, so it can be bound again; the file of a path socket
    // stays on disk.
    ~Listener() { ::close(fd_); }
    bool Ok() const { return ok_; }

private:
    int fd_ = -1;
    bool ok_ = false;
};

class PlatformProbeTest : public ::testing::Test {
protected:
    PlatformProbeTest() {
        fs::create_directories(plugins);
        for (const char* file : {"libqxcb.so", "libqlinuxfb.so", "libqwayland-generic.so",
                                 "libqeglfs.so", "libqoffscreen.so"})
            std::ofstream(plugins / file) << "plug-in";
        fs::create_directories(runtime);
    }

    // The first folder does not exist, so the search must go on to the second. The lookup reads
    // env when the probe asks, and returns null for an unset variable as getenv does.
    PlatformProbe Probe(std::string display = {}) const {
        return PlatformProbe({(disk.Root() / "nothing-here").string(), plugins.string()},
                             std::move(display), [this](const char* name) -> const char* {
                                 const auto it = env.find(name);
                                 return it == env.end() ? nullptr : it->second.c_str();
                             });
    }

    // Must stay first: members are built in order of declaration, and the two paths below take
    // their root from it.
    ScratchDisk disk;
    fs::path plugins = disk.Root() / "platforms";
    fs::path runtime = disk.Root() / "runtime";
    std::map<std::string, std::string> env;
};

TEST_F(PlatformProbeTest, NamesTheMissingPlugInAndThePackageThatHasIt) {
    EXPECT_EQ(Probe().Problem("vnc:port=5900"),
              "its plug-in is not installed (install the package qt6-qpa-plugins)");
    EXPECT_EQ(Probe().Problem("wayland-egl"),
              "its plug-in is not installed (install the package qt6-wayland)");
    // Only the file is added, so the changed answer comes from its presence in the folder.
    std::ofstream(plugins / "libqvnc.so") << "plug-in";
    EXPECT_EQ(Probe().Problem("vnc:port=5900"), "");
    // The toolkit matches platform names in any case; an unknown one is left to it.
    EXPECT_EQ(Probe().Problem("VNC"), "");
    EXPECT_EQ(Probe().Problem("someboard"), "");
    for (const char* headless : {"offscreen", "minimal", "Offscreen"})
        EXPECT_EQ(Probe().Problem(headless), "") << headless;
    EXPECT_TRUE(PlatformProbe::IsHeadless("minimal"));
    EXPECT_FALSE(PlatformProbe::IsHeadless("vnc"));
    EXPECT_EQ(PlatformProbe::PackageOf("eglfs"), "libqt6opengl6");
    EXPECT_EQ(PlatformProbe::PackageOf("someboard"), "");
}

TEST_F(PlatformProbeTest, X11NeedsADisplayThatAnswers) {
    EXPECT_EQ(Probe().Problem("xcb"), "no X display is named (DISPLAY is not set)");
    env["DISPLAY"] = "nonsense";
    EXPECT_EQ(Probe().Problem("xcb"), "\"nonsense\" is not an X display name");
    // A display number nobody serves, as a file socket or an abstract one.
    int free = 300;
    // Takes the first number from 300 with neither a socket file nor a bound abstract name. The
    // trial Listener is a temporary, closed before the next round, so the name is free again.
    while (free < 400 && (fs::exists("/tmp/.X11-unix/X" + std::to_string(free)) ||
                          !Listener("/tmp/.X11-unix/X" + std::to_string(free), true).Ok()))
        ++free;
    env["DISPLAY"] = ":" + std::to_string(free) + ".0";
    // rfind with position 0 tests for a prefix, as the reason in the brackets comes after the
    // fixed part.
    EXPECT_EQ(Probe().Problem("xcb").rfind(
                  "the X display :" + std::to_string(free) + ".0 does not answer (", 0),
              0u)
        << Probe().Problem("xcb");
    const Listener server("/tmp/.X11-unix/X" + std::to_string(free), true);
    ASSERT_TRUE(server.Ok());
    EXPECT_EQ(Probe().Problem("xcb"), "");
    // -display wins over DISPLAY.
    EXPECT_NE(Probe(":" + std::to_string(free + 1)).Problem("xcb"), "");
    env.erase("DISPLAY");
    EXPECT_EQ(Probe(":" + std::to_string(free)).Problem("xcb"), "");
}

TEST_F(PlatformProbeTest, WaylandNeedsItsServersSocket) {
    env["WAYLAND_DISPLAY"] = "wayland-7";
    EXPECT_EQ(Probe().Problem("wayland"),
              "XDG_RUNTIME_DIR is not set, so the Wayland display wayland-7 cannot be found");
    env["XDG_RUNTIME_DIR"] = runtime.string();
    const std::string socket = (runtime / "wayland-7").string();
    EXPECT_EQ(Probe().Problem("wayland").rfind("no Wayland server answers at " + socket, 0), 0u)
        << Probe().Problem("wayland");
    const Listener server(socket, false);
    ASSERT_TRUE(server.Ok());
    EXPECT_EQ(Probe().Problem("wayland"), "");
    // A connection handed over needs no socket.
    env["XDG_RUNTIME_DIR"] = (disk.Root() / "elsewhere").string();
    env["WAYLAND_SOCKET"] = "5";
    EXPECT_EQ(Probe().Problem("wayland"), "");
}

TEST_F(PlatformProbeTest, FrameBufferAndDrmDevicesMustOpen) {
    const fs::path device = disk.Root() / "fb1";
    EXPECT_EQ(Probe().Problem("linuxfb:size=800x600:fb=" + device.string()),
              "the frame buffer device " + device.string() +
                  " cannot be opened (No such file or directory)");
    // An empty ordinary file is enough to pass. The fb option is found both last and, here, before
    // another option.
    std::ofstream(device) << "";
    EXPECT_EQ(Probe().Problem("linuxfb:fb=" + device.string() + ":size=800x600"), "");
    // A board's own EGL integration needs no DRM device; the default one does.
    env["QT_QPA_EGLFS_INTEGRATION"] = "eglfs_viv";
    EXPECT_EQ(Probe().Problem("eglfs"), "");
    env.erase("QT_QPA_EGLFS_INTEGRATION");
    std::error_code ec;
    // The message can be seen only on a machine without the device. The error code keeps exists
    // from throwing.
    if (!fs::exists("/dev/dri", ec)) {
        EXPECT_EQ(Probe().Problem("eglfs"), "there is no DRM device (/dev/dri/card0)");
    }
    if (!fs::exists("/dev/fb0", ec) && !fs::exists("/dev/graphics/fb0", ec)) {
        EXPECT_EQ(Probe().Problem("linuxfb"),
                  "there is no frame buffer device (/dev/fb0); name one with -platform "
                  "linuxfb:fb=/dev/fbN");
    }
}

// Either variable alone marks a Wayland session, and xcb stays in the list as the second choice.
TEST_F(PlatformProbeTest, DefaultsTryWaylandFirstOnlyInAWaylandSession) {
    EXPECT_EQ(Probe().Defaults(), std::vector<std::string>{"xcb"});
    env["XDG_SESSION_TYPE"] = "wayland";
    EXPECT_EQ(Probe().Defaults(), (std::vector<std::string>{"wayland", "xcb"}));
    env.erase("XDG_SESSION_TYPE");
    env["WAYLAND_DISPLAY"] = "wayland-0";
    EXPECT_EQ(Probe().Defaults(), (std::vector<std::string>{"wayland", "xcb"}));
}

}  // namespace
}  // namespace pf
