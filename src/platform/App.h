#pragma once

#include <memory>
#include <string>

namespace pf {

class Dialog;

// The application object: its name (the caption of message boxes) and the main-window pointer
// through which the windows reach the start window. One at a time; the latest constructed is
// the current one.
class App {
public:
    explicit App(std::string name);
    virtual ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    static App* Instance();

    const std::string& Name() const { return name_; }
    Dialog* GetMainWnd() const { return mainWnd_; }
    void SetMainWnd(Dialog* wnd) { mainWnd_ = wnd; }

private:
    std::string name_;
    Dialog* mainWnd_ = nullptr;
    App* previous_ = nullptr;
};

// Owns the toolkit for the life of the process: create one before any window, in main() or in
// the test runner. `offscreen` selects the off-screen rendering platform (no display needed).
// Otherwise the chosen platform (QT_QPA_PLATFORM, else the toolkit's defaults) is checked
// first; when it cannot start, the toolkit runs off-screen instead and Problem() says why. A
// failure the check could not foresee ends the process with one line and status 1, where the
// toolkit itself would abort.
class Platform {
public:
    // `screenWidth` × `screenHeight` pixels (0: the toolkit's own) sizes the off-screen
    // platform's one screen, so pictures of windows that place themselves beside others are
    // taken on a desktop of that size.
    Platform(int& argc, char** argv, bool offscreen, int screenWidth = 0, int screenHeight = 0);
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // True when a display can be reached (the chosen platform can start and is not off-screen).
    static bool HasDisplay();
    // True when windows can be shown: the platform started, or off-screen was asked for
    // (also by choosing the off-screen platform).
    bool IsUsable() const;
    // Why windows cannot be shown, in one line; empty when they can.
    const std::string& Problem() const;
    // True when no platform was chosen: the toolkit's defaults (the desktop's display) were
    // tried.
    bool ChoseNoPlatform() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pf
