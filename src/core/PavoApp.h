#pragma once

#include "platform/App.h"

namespace pavo {

class MotionDriver;
class ModeWindows;

// The application object: counts and opens the modules, runs the start window, closes the
// modules at the end. The windows reach the driver and the start window through it.
class PavoApp : public pf::App {
public:
    PavoApp(MotionDriver& driver, ModeWindows* windows);
    ~PavoApp() override;

    // The current application object (nullptr when none).
    static PavoApp* Instance();

    // Start-up, the start window's run and the close of the modules. Always false: the
    // program ends when it returns.
    bool InitInstance();

    MotionDriver& Driver() const { return driver_; }

private:
    MotionDriver& driver_;
    ModeWindows* windows_;
};

}  // namespace pavo
