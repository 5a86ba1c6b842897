/*
 * Finds and opens the modules, runs the start window over them and closes them again. Each step
 * needs the one before: a failed scan, a count of 0 or a failed open returns a StartFailure before
 * the window is constructed. InitInstance only wraps this sequence for the framework.
 */
#include "core/PavoApp.h"

#include "core/MainDialog.h"
#include "driver/MotionDriver.h"
#include "platform/Prompts.h"

namespace pavo {
namespace {

constexpr int16_t kNoCardFound = -316;
constexpr const char* kAppName = "kv4mx_Pavo";

}  // namespace

PavoApp::PavoApp(MotionDriver& driver, ModeWindows* windows)
    : pf::App(kAppName), driver_(driver), windows_(windows) {}

PavoApp::~PavoApp() = default;

PavoApp* PavoApp::Instance() {
    return dynamic_cast<PavoApp*>(pf::App::Instance());
}

bool PavoApp::InitInstance() {
    Run();
    return false;
}

std::optional<PavoApp::StartFailure> PavoApp::Run() {
    int16_t count = 0;
    const int16_t scan = driver_.kv4mx_scan(&count, 0);
    if (scan != 0) {
        // Other scan errors show no message here; the caller learns of them through the
        // StartFailure.
        if (scan == kNoCardFound) {
            pf::MessageBox("No kv4mx is available on your system, please check the system");
        }
        return StartFailure{"kv4mx_scan", scan, count};
    }
    if (count <= 0) {
        pf::MessageBox("No KV4MX is available on your system, please check the system");
        return StartFailure{"kv4mx_scan", scan, count};
    }
    if (const int16_t open = driver_.kv4mx_open_all(); open != 0) {
        pf::MessageBox("kv4mx_open_all() failed, please check all cards are free");
        return StartFailure{"kv4mx_open_all", open, count};
    }

    MainDialog dlg(count, driver_, windows_);
    // The pointer refers to a local, so it is cleared again before dlg goes out of scope.
    SetMainWnd(&dlg);
    const int result = dlg.DoModal();
    SetMainWnd(nullptr);
    if (result == pf::IDOK || result == pf::IDCANCEL)
        driver_.kv4mx_close_all();
    return std::nullopt;
}

}  // namespace pavo
