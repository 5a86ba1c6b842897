#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli/ConfigDocument.h"
#include "commission/JsonFields.h"
#include "commission/MachineProfile.h"
#include "commission/Sequence.h"
#include "core/CardRecord.h"

namespace pavo {

class MotionDriver;

// What a commissioning run states about what it ran on, and where it may move an axis: the
// same for the headless runner and for the window, so both report alike and refuse alike.
class CommissionFacts {
public:
    // The configuration file on the controller's disk: what the report states and what
    // bounds the axes (its soft limits).
    struct Configuration {
        std::optional<std::string> bytes;
        std::optional<ConfigDocument> document;

        // Reads the default configuration file; a FileFault or a ConfigError names a file
        // that is there but cannot be used.
        static Configuration Load();
    };

    // The library file behind `path`, its digest, and the version its name carries, if any:
    // the kv4mx entries have none to ask for.
    static Json Driver(const std::string& path);
    // The modules of scan indexes 0..count-1, as far as the driver answers: {slot, card_id, axes}.
    static Json Modules(MotionDriver& driver, int count);
    // The configuration as the report states it; with `asDelivered`, its differences from that
    // file (a FileFault or ConfigError when that file cannot be read).
    static Json ConfigurationFacts(const Configuration& c, bool applied,
                                   const std::string& asDelivered);
    // Encoder counts per command pulse that encoder mode `mode` (0..3: 1/1, 1/2, 1/4 AB phase,
    // CW/CCW) gives: each edge of the quadrature counts in 1/1, every second in 1/2.
    static double CountsPerPulse(int32_t encoderMode);
    // Where the axis may go: the soft limits of `settings` when they are on, and the travel of
    // the axis's profile (either may be missing); the encoder read through its mode's counts.
    static AxisBounds Bounds(const AxisSettings* settings, const MachineProfile* profile,
                             uint8_t slot, uint16_t axis);
    // The command positions the bounds allow, on each side; none where nothing bounds it.
    static std::optional<int64_t> Lowest(const AxisBounds& bounds);
    static std::optional<int64_t> Highest(const AxisBounds& bounds);
};

}  // namespace pavo
