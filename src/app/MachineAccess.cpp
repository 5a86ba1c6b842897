#include "app/MachineAccess.h"

#include "app/ActiveTarget.h"
#include "driver/MotionDriver.h"
#include "machine/MachinePanel.h"
#include "platform/DialogStack.h"
#include "platform/FunctionKeys.h"

namespace pavo {

MachineAccess::MachineAccess(MotionDriver& driver, ActiveTarget& target)
    : driver_(driver), target_(target) {
    if (driver.Machine() == nullptr) {
        return;
    }
    listening_ = target_.Listen([this](const WorkTarget& t) {
        if (panel_ != nullptr) {
            panel_->SetTarget(t);
        }
    });
    pf::FunctionKeys::SetHandler(kKey, [this](pf::Dialog&) { Panel()->Open(); });
}

MachinePanel* MachineAccess::Panel() {
    if (panel_ == nullptr && driver_.Machine() != nullptr) {
        panel_ = std::make_unique<MachinePanel>(driver_);
        panel_->SetTarget(target_.Current());
    }
    return panel_.get();
}

MachineAccess::~MachineAccess() {
    if (watch_ != 0) {
        pf::DialogStack::Unwatch(watch_);
    }
    if (driver_.Machine() != nullptr) {
        pf::FunctionKeys::SetHandler(kKey, nullptr);
        target_.Unlisten(listening_);
    }
    if (panel_ != nullptr) {
        panel_->Close();
    }
}

void MachineAccess::OpenWithFirstWindow() {
    // Creates the panel now, so the callback can use panel_ directly; a second call while a watch
    // is pending does nothing.
    if (Panel() == nullptr || watch_ != 0) {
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
