#include "app/MachineAccess.h"

#include "driver/MotionDriver.h"
#include "machine/MachinePanel.h"
#include "platform/DialogStack.h"
#include "platform/FunctionKeys.h"

namespace pavo {

MachineAccess::MachineAccess(MotionDriver& driver) {
    if (driver.Machine() == nullptr) {
        return;
    }
    panel_ = std::make_unique<MachinePanel>(driver);
    pf::FunctionKeys::SetHandler(kKey, [this](pf::Dialog&) { panel_->Open(); });
}

MachineAccess::~MachineAccess() {
    if (watch_ != 0) {
        pf::DialogStack::Unwatch(watch_);
    }
    if (panel_ != nullptr) {
        pf::FunctionKeys::SetHandler(kKey, nullptr);
        panel_->Close();
    }
}

void MachineAccess::OpenWithFirstWindow() {
    if (panel_ == nullptr || watch_ != 0) {
        return;
    }
    watch_ = pf::DialogStack::Watch([this](pf::Dialog* innermost) {
        if (innermost != nullptr && watch_ != 0) {
            pf::DialogStack::Unwatch(watch_);
            watch_ = 0;
            panel_->Open();
        }
    });
}

}  // namespace pavo
