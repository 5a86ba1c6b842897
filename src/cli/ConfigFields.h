#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/CardRecord.h"

namespace pavo {

// The fields of an axis block as the command line names, checks and shows them, in the
// order the block holds them.
class ConfigFields {
public:
    enum class Kind {
        Number,   // shown as the number
        Choice,   // an item of one of the window's combo boxes
        Switch,   // one of the window's check boxes: off or on
        Filters,  // the filter mask: the window's filter boxes that are checked
    };

    struct Field {
        const char* key;    // the name in an exported document
        const char* label;  // the name in `show` and `diff`
        Kind kind;
        int control;  // the combo box whose items name a Choice's values
        int64_t min;  // what the file can hold
        int64_t max;
        int64_t (*get)(const AxisSettings&);
        void (*set)(AxisSettings&, int64_t);
    };

    static const std::vector<Field>& All();

    // `value` in the words the Axis Configuration window uses for it.
    static std::string Words(const Field& field, int64_t value);

    // True when every field of `a` and `b` holds the same value.
    static bool Same(const AxisSettings& a, const AxisSettings& b);
};

}  // namespace pavo
