#pragma once

#include <cstdint>
#include <optional>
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

    // The soft-limit source and limits: written, loaded and sent only while soft limits
    // are on.
    static bool NeedsSoftLimits(const Field& field);
    // Soft limits count as on only for an enable byte of 1, as for the window and the module.
    static bool SoftLimitsOn(const AxisSettings& s);
    // What a load takes of `field` from a block holding `s`: nothing of the soft-limit values
    // while soft limits are off, and of the filter mask only the bits that have a box.
    static std::optional<int64_t> AsLoaded(const Field& field, const AxisSettings& s);
};

}  // namespace pavo
