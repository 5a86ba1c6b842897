/*
 * Expands both entry lists into SimDriver methods, each returning what the same-named method of
 * the controller returns.
 */
#include "sim/inprocess/SimDriver.h"

#include "sim/Controller.h"

namespace pavo {

#define PAVO_SIM_DRIVER_DEFINE(name, params, args) \
    int16_t SimDriver::name params {               \
        return controller_.name args;              \
    }
KV4MX_ENTRIES(PAVO_SIM_DRIVER_DEFINE)
KV4MX_SIM_ENTRIES(PAVO_SIM_DRIVER_DEFINE)
#undef PAVO_SIM_DRIVER_DEFINE

}  // namespace pavo
