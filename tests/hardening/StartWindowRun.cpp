#include "hardening/StartWindowRun.h"

#include "core/MainDialog.h"
#include "core/PavoApp.h"
#include "platform/testing/VirtualTime.h"

namespace pavo {

namespace {

constexpr int kStartTemplate = 102;

}  // namespace

bool RunStartWindow(PavoApp& app, const std::function<void(MainDialog&)>& body) {
    bool ran = false;
    pf::RunInNextModal([&](pf::Dialog& start) {
        if (auto* main = dynamic_cast<MainDialog*>(&start)) {
            ran = true;
            body(*main);
        }
        start.EndDialog(pf::IDCANCEL);
    });
    app.InitInstance();
    if (!ran) {  // the action still waits: spend it on a window of our own
        pf::Dialog spare(kStartTemplate);
        spare.DoModal();
    }
    return ran;
}

}  // namespace pavo
