#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "commission/SequenceSpec.h"

namespace pavo {

// What a commissioning run is to do, as a JSON file:
//
//   {"technician": "...", "remarks": "...", "as_delivered": "delivered.bin",
//    "apply_configuration": true, "servo_on": true,
//    "sequences": [{"kind": "reversing", "slot": 1, "axis": "X", ...}, ...]}
//
// Each sequence object holds its kind's values (SequenceSpec); a value left out takes the
// kind's template value. A relative as-delivered path is taken from the plan's folder.
struct CommissionPlan {
    std::string technician;
    std::string remarks;
    std::string asDelivered;  // empty: none
    // Send the configuration file's settings to the axes the plan uses before the sequences,
    // as the program's start does: the run then tests the configuration it reports.
    bool applyConfiguration = true;
    // Switch the servo of every axis the plan uses on before the sequences.
    bool servoOn = false;
    std::vector<SequenceSpec> sequences;

    // Every fault raises FileFault with one line naming `name` and the place.
    static CommissionPlan FromJson(std::string_view text, const std::string& name);
    Json ToJson() const;
};

}  // namespace pavo
