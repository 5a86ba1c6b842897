#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commission/JsonFields.h"

namespace pavo {

// One step of an axis's checklist as the results keep it: what it asked for, what was seen,
// its verdict and, when it did not pass, why.
struct ChecklistStep {
    uint8_t slot = 0;
    uint16_t axis = 1;                  // one bit
    std::string step;                   // "LIMIT-", "Servo", "Direction and encoder"
    std::vector<std::string> criteria;  // in words
    Json measured = Json::object();
    std::string verdict;  // "pass", "fail", "skipped", "timed out", "stopped"
    std::string diagnosis;

    Json ToJson() const;
    bool operator==(const ChecklistStep&) const = default;
};

}  // namespace pavo
