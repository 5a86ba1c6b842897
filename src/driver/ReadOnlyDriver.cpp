/*
 * Generates one override for each driver entry, which looks its own name up in a fixed list and
 * either forwards the call or counts it and answers 0. An entry whose name is not in the list is
 * held back, so a new entry stays blocked until it is added there.
 */
#include "driver/ReadOnlyDriver.h"

#include <algorithm>
#include <iterator>

namespace pavo {
namespace {

constexpr std::string_view kQuestions[] = {
    "kv4mx_scan",
    "kv4mx_get_cardinfo",
    "kv4mx_open_all",
    "kv4mx_close_all",
    "kv4mx_get_range_settings",
    "kv4mx_get_cmdcounter",
    "kv4mx_get_enccounter",
    "kv4mx_get_speed",
    "kv4mx_get_acc",
    "kv4mx_motion_done",
    "kv4mx_get_di_status",
    "kv4mx_get_error_status",
    "kv4mx_get_out1_status",
};

}  // namespace

bool ReadOnlyDriver::IsQuestion(std::string_view entry) {
    return std::find(std::begin(kQuestions), std::end(kQuestions), entry) != std::end(kQuestions);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
// A held-back call leaves its output arguments as the caller set them.
#define PAVO_READ_ONLY_DEFINE(name, params, args) \
    int16_t ReadOnlyDriver::name params {         \
        if (IsQuestion(#name)) {                  \
            return inner_.name args;              \
        }                                         \
        ++heldBack_;                              \
        return 0;                                 \
    }
KV4MX_ENTRIES(PAVO_READ_ONLY_DEFINE)
#undef PAVO_READ_ONLY_DEFINE
#pragma GCC diagnostic pop

}  // namespace pavo
