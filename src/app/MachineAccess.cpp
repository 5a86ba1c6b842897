/*
 * Ties the Machine panel to a key and, on request, to the first dialog shown. Everything depends
 * on the driver having a simulated machine: without one, no handler is installed and Panel stays
 * null. The handler and the watch capture this object, so the destructor removes them.
 */
#include "app/MachineAccess.h"

#include "driver/MotionDriver.h"
#include "machine/MachinePanel.h"
#include "platform/DialogStack.h"
#include "platform/FunctionKeys.h"

namespace pavo {

MachineAccess::MachineAccess(MotionDriver& driver) : driver_(driver) {
    if (driver.Machine() == nullptr) {
        return;
    }
    pf::FunctionKeys::SetHandler(kKey, [this](pf::Dialog&) { Panel()->Open(); });
}

MachinePanel* MachineAccess::Panel() {
    if (panel_ == nullptr && driver_.Machine() != nullptr) {
        panel_ = std::make_unique<MachinePanel>(driver_);
    }
    return panel_.get();
}

MachineAccess::~MachineAccess() {
    if (watch_ != 0) {
        pf::DialogStack::Unwatch(watch_);
    }
    if (driver_.Machine() != nullptr) {
        pf::FunctionKeys::SetHandler(kKey, nullptr);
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
