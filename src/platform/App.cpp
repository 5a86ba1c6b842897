#include "platform/App.h"

#include <QApplication>
#include <QStyleFactory>
#include <cstdlib>
#include <memory>

namespace pf {

namespace {
App* g_current = nullptr;

QtMessageHandler g_previousHandler = nullptr;

// The off-screen plug-in says so for every window it cannot raise or resize, and the toolkit
// notes a missing XDG_RUNTIME_DIR on machines without a desktop session; neither says anything
// about the program.
void FilterMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg &&
        (text.startsWith(QLatin1String("This plugin does not support")) ||
         text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))) {
        return;
    }
    if (g_previousHandler != nullptr) {
        g_previousHandler(type, context, text);
    }
}

bool IsHeadlessPlatformName(const QString& name) {
    return name == QLatin1String("offscreen") || name == QLatin1String("minimal");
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
};

Platform::Platform(int& argc, char** argv, bool offscreen) : impl_(std::make_unique<Impl>()) {
    // Without a display the window-system plug-in would abort the process; the off-screen one
    // still lets the program render (screenshots) and report that nothing can be shown.
    const bool display = HasDisplay();
    if (offscreen || !display) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    impl_->usable = offscreen || display;
    g_previousHandler = qInstallMessageHandler(FilterMessages);
    impl_->app = std::make_unique<QApplication>(argc, argv);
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
        return !IsHeadlessPlatformName(QGuiApplication::platformName());
    }
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    if (!chosen.isEmpty()) {
        const QString name = QString::fromLocal8Bit(chosen).section(QLatin1Char(':'), 0, 0);
        if (IsHeadlessPlatformName(name)) {
            return false;
        }
        if (name != QLatin1String("xcb") && !name.startsWith(QLatin1String("wayland"))) {
            return true;  // some other plug-in the user chose on purpose (eglfs, vnc...)
        }
    }
    return !qgetenv("DISPLAY").isEmpty() || !qgetenv("WAYLAND_DISPLAY").isEmpty();
}

bool Platform::IsUsable() const {
    return impl_->usable;
}

}  // namespace pf
