#include "platform/App.h"

#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QScreen>
#include <QStyleFactory>
#include <QTemporaryFile>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/PlatformProbe.h"

namespace pf {

namespace {
App* g_current = nullptr;

QtMessageHandler g_previousHandler = nullptr;

// What the toolkit says while it starts its platform: held back, so that a failure comes out
// as one line of ours, and passed on once the platform has started.
struct HeldMessage {
    QtMsgType type;
    std::string category;
    QString text;
};
struct StartWatch {
    bool active = false;
    std::string program;
    std::string platform;  // empty: the toolkit's defaults
    std::vector<HeldMessage> held;
};
StartWatch g_start;

std::string FirstLine(const QString& text) {
    return text.section(QLatin1Char('\n'), 0, 0).trimmed().toStdString();
}

// Why the platform failed, from what the toolkit said: the platform's own complaint rather
// than the plug-in loader's summary of it.
std::string StartFailureReason(const QString& fatal) {
    std::string loader;
    for (const HeldMessage& m : g_start.held) {
        if (m.category.rfind("qt.qpa.plugin", 0) == 0) {
            if (loader.empty())
                loader = FirstLine(m.text);
        } else if (m.type != QtDebugMsg && m.type != QtInfoMsg) {
            return FirstLine(m.text);
        }
    }
    if (!fatal.startsWith(QLatin1String("This application failed to start")))
        return FirstLine(fatal);
    const QString available = fatal.section(QLatin1String("Available platform plugins are:"), 1)
                                  .section(QLatin1Char('\n'), 0, 0)
                                  .trimmed();
    const QString list = available.endsWith(QLatin1Char('.')) ? available.chopped(1) : available;
    if (!loader.empty() && loader.find("Could not find") != std::string::npos) {
        return "there is no such platform plug-in" +
               (list.isEmpty() ? std::string() : " (installed: " + list.toStdString() + ")");
    }
    return loader.empty() ? FirstLine(fatal) : loader;
}

// A failure of the platform aborts the process right after this returns; say why in one line
// and end with status 1 instead.
[[noreturn]] void EndStart(const QString& fatal) {
    const std::string reason = StartFailureReason(fatal);
    if (g_start.platform.empty()) {
        std::fprintf(stderr, "%s: no display can be reached: %s\n", g_start.program.c_str(),
                     reason.c_str());
    } else {
        std::fprintf(stderr, "%s: the Qt platform \"%s\" cannot start: %s\n",
                     g_start.program.c_str(), g_start.platform.c_str(), reason.c_str());
    }
    std::fflush(stderr);
    std::_Exit(1);
}

// The off-screen plug-in says so for every window it cannot raise or resize, and the toolkit
// notes a missing XDG_RUNTIME_DIR on machines without a desktop session; neither says anything
// about the program.
void FilterMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg &&
        (text.startsWith(QLatin1String("This plugin does not support")) ||
         text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))) {
        return;
    }
    if (g_start.active) {
        if (type == QtFatalMsg)
            EndStart(text);
        g_start.held.push_back({type, context.category ? context.category : "", text});
        return;
    }
    if (g_previousHandler != nullptr) {
        g_previousHandler(type, context, text);
    }
}

void PassOnHeldMessages() {
    std::vector<HeldMessage> held = std::move(g_start.held);
    g_start.held.clear();
    for (const HeldMessage& m : held) {
        const QMessageLogContext context(nullptr, 0, nullptr, m.category.c_str());
        FilterMessages(m.type, context, m.text);
    }
}

// The folders the toolkit loads platform plug-ins from, as it looks for them.
std::vector<std::string> PlatformPluginFolders(int argc, char** argv) {
    std::vector<std::string> folders;
    const auto add = [&](const QString& folder) {
        if (!folder.isEmpty())
            folders.push_back(folder.toStdString());
    };
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-platformpluginpath" || arg == "--platformpluginpath")
            add(QString::fromLocal8Bit(argv[i + 1]));
    }
    add(qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH"));
    const QStringList extra =
        qEnvironmentVariable("QT_PLUGIN_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& folder : extra)
        add(folder + QLatin1String("/platforms"));
    add(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QLatin1String("/platforms"));
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec)
        add(QString::fromStdString((self.parent_path() / "platforms").string()));
    return folders;
}

// The -display option, which the X11 platform takes over DISPLAY.
std::string DisplayOption(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-display" || arg == "--display")
            return argv[i + 1];
    }
    return {};
}

std::string ChosenPlatform() {
    return qEnvironmentVariable("QT_QPA_PLATFORM").toStdString();
}

// Why none of the platforms the toolkit would try can start; empty when one can. A choice
// may name several, separated by semicolons, tried in turn.
std::string PlatformProblem(const PlatformProbe& probe, const std::string& chosen) {
    std::vector<std::string> tried;
    if (chosen.empty()) {
        tried = probe.Defaults();
    } else {
        for (QString spec :
             QString::fromStdString(chosen).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            tried.push_back(spec.trimmed().toStdString());
    }
    std::string problems;
    for (const std::string& spec : tried) {
        const std::string problem = probe.Problem(spec);
        if (problem.empty())
            return {};
        if (!problems.empty())
            problems += "; ";
        if (tried.size() > 1)
            problems += std::string(PlatformProbe::NameOf(spec)) + ": ";
        problems += problem;
    }
    return problems;
}
}  // namespace

App::App(std::string name) : name_(std::move(name)), previous_(g_current) {
    g_current = this;
}

App::~App() {
    if (g_current == this) {
        g_current = previous_;
    }
}

App* App::Instance() {
    return g_current;
}

struct Platform::Impl {
    std::unique_ptr<QApplication> app;
    bool usable = false;
    bool chosen = false;
    std::string problem;
};

Platform::Platform(int& argc, char** argv, bool offscreen, int screenWidth, int screenHeight)
    : impl_(std::make_unique<Impl>()) {
    // A platform that cannot start would abort the process; the off-screen one still lets the
    // program render (screenshots) and report that nothing can be shown.
    const std::string chosen = ChosenPlatform();
    impl_->chosen = !chosen.empty();
    if (!offscreen) {
        const PlatformProbe probe(PlatformPluginFolders(argc, argv), DisplayOption(argc, argv));
        const std::string problem = PlatformProblem(probe, chosen);
        if (!problem.empty()) {
            impl_->problem = chosen.empty()
                                 ? "no display can be reached: " + problem
                                 : "the Qt platform \"" + chosen + "\" cannot start: " + problem;
        }
    }
    // The off-screen platform takes its screen from a file, read as the toolkit starts.
    QTemporaryFile screens;
    if (offscreen || !impl_->problem.empty()) {
        QByteArray platform = "offscreen";
        if (offscreen && screenWidth > 0 && screenHeight > 0 && screens.open()) {
            screens.write(QStringLiteral(R"({"screens": [{"name": "screen", "x": 0, "y": 0,)"
                                         R"( "width": %1, "height": %2}]})")
                              .arg(screenWidth)
                              .arg(screenHeight)
                              .toUtf8());
            screens.flush();
            platform += ":configfile=" + QFile::encodeName(screens.fileName());
        }
        qputenv("QT_QPA_PLATFORM", platform);
    }
    impl_->usable = impl_->problem.empty();
    g_previousHandler = qInstallMessageHandler(FilterMessages);
    const bool watch = impl_->usable && !offscreen;
    if (watch) {
        g_start = StartWatch{
            true,
            argc > 0 ? std::filesystem::path(argv[0]).filename().string() : std::string("program"),
            chosen,
            {}};
    }
    impl_->app = std::make_unique<QApplication>(argc, argv);
    if (watch) {
        g_start.active = false;
        // A platform without a screen (a frame buffer that failed) would abort at the first
        // window.
        if (QGuiApplication::primaryScreen() == nullptr) {
            const std::string reason =
                g_start.held.empty() ? "it has no screen" : FirstLine(g_start.held.front().text);
            impl_->problem = "the Qt platform \"" + QGuiApplication::platformName().toStdString() +
                             "\" cannot start: " + reason;
            impl_->usable = false;
            g_start.held.clear();
        }
        PassOnHeldMessages();
    }
    // The same look on every machine, so screenshots and system colours do not depend on the
    // desktop the program happens to run under.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        QApplication::setStyle(fusion);
    }
    QApplication::setQuitOnLastWindowClosed(false);
}

Platform::~Platform() {
    impl_->app.reset();
    qInstallMessageHandler(g_previousHandler);
}

bool Platform::HasDisplay() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        return !PlatformProbe::IsHeadless(QGuiApplication::platformName().toStdString());
    }
    const std::string chosen = ChosenPlatform();
    if (PlatformProbe::IsHeadless(PlatformProbe::NameOf(chosen)))
        return false;
    const PlatformProbe probe(PlatformPluginFolders(0, nullptr));
    return PlatformProblem(probe, chosen).empty();
}

bool Platform::IsUsable() const {
    return impl_->usable;
}

const std::string& Platform::Problem() const {
    return impl_->problem;
}

bool Platform::ChoseNoPlatform() const {
    return !impl_->chosen;
}

}  // namespace pf
