#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/MotionDriver.h"

namespace pavo {

// A MotionDriver for tests: records every call with its value arguments and answers with
// scripted results and outputs.
//
// Result of a call, first that applies: a result queued for the operation (QueueResults, one
// per call), the operation's SetResult, the FailEverything result, the built-in answer (0;
// kv4mx_scan -316 and kv4mx_get_cardinfo -202 past the last module).
// Outputs: the integral out parameters get the SetOutputs values in order (also when the
// result is an error); without them, the built-in answers below, else 0. Struct outputs
// (card information, range) always come from the built-in answers.
class RecordingDriver : public MotionDriver {
public:
    struct Call {
        std::string name;
        std::vector<int64_t> args;  // value arguments widened, in order; out pointers left out
    };

    RecordingDriver();

    const std::vector<Call>& Calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }
    std::vector<Call> CallsTo(std::string_view name) const;
    // One call per line, "name(a, b, c)".
    std::string Dump() const;

    void SetResult(std::string_view name, int16_t result);
    void QueueResults(std::string_view name, std::vector<int16_t> results);
    void FailEverything(int16_t result);
    void SetOutputs(std::string_view name, std::vector<int64_t> values);

    // Slots of the modules kv4mx_scan and kv4mx_get_cardinfo report (default {1, 3}).
    void SetModules(std::vector<uint8_t> slots) { modules_ = std::move(slots); }
    // What kv4mx_get_range_settings reports for every axis.
    void SetRange(kv4mx_range range) { range_ = range; }
    static kv4mx_range DefaultRange();

#define PAVO_RECORDING_DECLARE(name, params, args) int16_t name params override;
    KV4MX_ENTRIES(PAVO_RECORDING_DECLARE)
#undef PAVO_RECORDING_DECLARE

private:
    class Invocation;

    int16_t ResultFor(const std::string& name, int16_t builtIn);
    const std::vector<int64_t>* OutputsFor(const std::string& name) const;

    std::vector<Call> calls_;
    std::map<std::string, int16_t, std::less<>> results_;
    std::map<std::string, std::vector<int16_t>, std::less<>> queued_;
    std::map<std::string, std::vector<int64_t>, std::less<>> outputs_;
    std::optional<int16_t> failAll_;
    std::vector<uint8_t> modules_{1, 3};
    kv4mx_range range_ = DefaultRange();
};

}  // namespace pavo
