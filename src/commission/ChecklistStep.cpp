/*
 * Turns one checklist step into the JSON object kept in the results, writing the one-bit axis mask
 * as its letter.
 */
#include "commission/ChecklistStep.h"

#include "core/AxisNames.h"

namespace pavo {

Json ChecklistStep::ToJson() const {
    return {{"slot", slot},
            {"axis", std::string(1, AxisNames::Letter(AxisNames::IndexOfMask(axis)))},
            {"step", step},
            {"criteria", criteria},
            {"measured", measured},
            {"verdict", verdict},
            {"diagnosis", diagnosis}};
}

}  // namespace pavo
