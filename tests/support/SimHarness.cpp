/*
 * Builds a simulated controller and its driver on a manual clock, which can be tied to the
 * platform's virtual time.
 */
#include "support/SimHarness.h"

#include "platform/testing/VirtualTime.h"

namespace pavo {

SimHarness::SimHarness()
    : controller_(std::make_unique<sim::Controller>(clock_, sim::SimConfig::BuiltIn())),
      driver_(std::make_unique<SimDriver>(*controller_)) {}

SimHarness::SimHarness(std::string_view json)
    : controller_(
          std::make_unique<sim::Controller>(clock_, sim::SimConfig::FromJson(json, "test"))),
      driver_(std::make_unique<SimDriver>(*controller_)) {}

SimHarness::~SimHarness() {
    // A harness that was not attached leaves the current observer in place.
    if (attached_) {
        pf::VirtualTime::SetStepObserver(nullptr);
    }
}

void SimHarness::Attach() {
    attached_ = true;
    // Takes over the current time now, as the observer sets the clock only on later steps.
    clock_.SetMs(static_cast<int64_t>(pf::VirtualTime::NowMs()));
    pf::VirtualTime::SetStepObserver(
        [this](uint64_t nowMs) { clock_.SetMs(static_cast<int64_t>(nowMs)); });
}

}  // namespace pavo
