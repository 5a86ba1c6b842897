#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kv4mx/Kv4mxEntries.h"
#include "sim/Clock.h"
#include "sim/Module.h"
#include "sim/SimConfig.h"
#include "kv4mx/kv4mx_sim.h"

namespace sim {

// The simulated controller: the modules of a configuration behind the driver's entries, with
// the same names and arguments. Safe to call from several threads; each call first brings
// the addressed module up to the clock's present, in whole steps.
class Controller {
public:
    Controller(Clock& clock, SimConfig config);
    ~Controller();
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

#define SIM_CONTROLLER_DECLARE(name, params, args) int16_t name params;
    KV4MX_ENTRIES(SIM_CONTROLLER_DECLARE)
    KV4MX_SIM_ENTRIES(SIM_CONTROLLER_DECLARE)
#undef SIM_CONTROLLER_DECLARE

    // Why the configuration could not be used (empty when it is good).
    const std::string& ConfigError() const {
        return config_.error;
    }

    // The machine around the modules, for tests and demonstrations. `axis` is 0..3 (X..U);
    // calls for a slot without a module do nothing.
    void SetAlarm(uint8_t slot, int axis, bool on);
    void SetEmergency(uint8_t slot, int axis, bool on);
    void TurnHandWheel(uint8_t slot, int axis, int32_t clicks);
    int64_t MachinePosition(uint8_t slot, int axis);
    void SetMachinePosition(uint8_t slot, int axis, int64_t position);

private:
    Module* Find(uint8_t slot);
    // The module of an entry that needs the modules open, brought up to date; or an error.
    int16_t Enter(uint8_t slot, Module*& module);
    template <class F>
    int16_t OnAxes(uint8_t slot, uint16_t mask, bool several, F f, int16_t valueError = 0);
    template <class F>
    int16_t Configure(uint8_t slot, uint16_t axis, int16_t valueError, F write);
    struct PathRequest {
        Shape shape;
        uint32_t sv, v, acc, dec;
        int16_t valueError = 0;  // a fault of the entry's own values
    };
    int16_t StartPath(uint8_t slot, std::initializer_list<uint16_t> masks, Module::Path path,
                      const PathRequest& request);
    template <class F>
    int16_t WithMachine(uint8_t slot, int axis, F f);
    int16_t Hold(uint8_t slot, uint16_t axis, uint16_t input, uint16_t state,
                 ForcedInputs Axis::*held);
    int16_t Held(uint8_t slot, uint16_t axis, uint16_t* active, uint16_t* inactive,
                 ForcedInputs Axis::*held);

    Clock& clock_;
    SimConfig config_;
    std::vector<std::unique_ptr<Module>> modules_;  // in scan order
    bool open_ = false;
    std::mutex mutex_;
};

}  // namespace sim
