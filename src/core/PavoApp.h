#pragma once

#include <cstdint>
#include <optional>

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

    // The driver call that kept the start window from opening: its name, its result and,
    // for a scan, the count it gave (a scan that succeeds with no module has result 0).
    struct StartFailure {
        const char* call;
        int16_t result;
        int16_t count;
    };

    // Start-up, the start window's run and the close of the modules; what failed when the
    // start window never opened, so the caller can end with a failing status.
    std::optional<StartFailure> Run();

    // As Run. Always false: the program ends when it returns.
    bool InitInstance();

    MotionDriver& Driver() const { return driver_; }

private:
    MotionDriver& driver_;
    ModeWindows* windows_;
};

}  // namespace pavo
