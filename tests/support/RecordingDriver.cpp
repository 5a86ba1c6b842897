/*
 * Implements the driver operations by macro, each as a call on a short-lived Invocation. That
 * object logs the operation's name and value arguments, works out the built-in answer, lets
 * scripted outputs replace it, fills the out parameters and finally picks the result. Outputs and
 * result are chosen separately, so a scripted error can still come with values. Scripts are looked
 * up by operation name, which must be spelled as in the driver interface.
 */
#include "support/RecordingDriver.h"

#include <sstream>
#include <type_traits>

namespace pavo {

namespace {

constexpr int16_t kInvalidScannedIndex = -202;
constexpr int16_t kNoCardFound = -316;

// Pointer arguments are dropped at compile time, so the log holds only what the caller passed by
// value.
template <class T>
void AddValue(std::vector<int64_t>& out, T value) {
    if constexpr (!std::is_pointer_v<T>) {
        out.push_back(static_cast<int64_t>(value));
    }
}

}  // namespace

// One call in progress: records it, works out the built-in answer, fills the outputs.
class RecordingDriver::Invocation {
public:
    Invocation(RecordingDriver& driver, const char* name) : driver_(driver), name_(name) {
        driver_.calls_.push_back(Call{name, {}});
    }
    template <class... A>
    int16_t operator()(A... args) {
        auto& values = driver_.calls_.back().args;
        (AddValue(values, args), ...);
        BuiltIn(values);
        const auto* scripted = driver_.OutputsFor(name_);
        // A scripted list replaces the built-in one as a whole. With {1} scripted for
        // kv4mx_motion_done, the first integral output gets 1 and the second gets 0.
        outputs_ = scripted != nullptr ? scripted : &builtIn_;
        (Write(args), ...);
        return driver_.ResultFor(name_, builtInResult_);
    }

private:
    void BuiltIn(const std::vector<int64_t>& args) {
        const auto& modules = driver_.modules_;
        if (name_ == "kv4mx_scan") {
            builtIn_ = {static_cast<int64_t>(modules.size())};
            builtInResult_ = modules.empty() ? kNoCardFound : 0;
        } else if (name_ == "kv4mx_get_cardinfo") {
            // With modules {1, 3}, index 1 selects slot 3, while index 2 gives -202 and leaves
            // slot_ empty.
            int64_t index = args.at(0);
            if (index >= 0 && index < static_cast<int64_t>(modules.size())) {
                slot_ = modules[static_cast<size_t>(index)];
            } else {
                builtInResult_ = kInvalidScannedIndex;
            }
        } else if (name_ == "kv4mx_motion_done") {
            // Reports a finished motion at once, so code that polls for the end of a move doesn't
            // loop for ever.
            builtIn_ = {1, 0};
        }
    }
    template <class T>
    void Write(T arg) {
        if constexpr (std::is_pointer_v<T>) {
            using V = std::remove_pointer_t<T>;
            // A null pointer uses up no value: with outputs {5, 6} and a null first pointer, the
            // next integral output receives 5.
            if (arg == nullptr) {
                return;
            }
            if constexpr (std::is_integral_v<V>) {
                *arg = next_ < outputs_->size() ? static_cast<V>((*outputs_)[next_]) : V{0};
                ++next_;
            } else if constexpr (std::is_same_v<V, kv4mx_cardinfo>) {
                *arg = kv4mx_cardinfo{};
                if (slot_) {
                    arg->slot = *slot_;
                    arg->axes = 4;
                }
            } else if constexpr (std::is_same_v<V, kv4mx_range>) {
                *arg = driver_.range_;
            }
        }
    }

    RecordingDriver& driver_;
    std::string name_;
    std::vector<int64_t> builtIn_;
    int16_t builtInResult_ = 0;
    // Set only for a valid card index; while it is empty, the card information is written as all
    // zeros.
    std::optional<uint8_t> slot_;
    const std::vector<int64_t>* outputs_ = nullptr;
    size_t next_ = 0;
};
RecordingDriver::RecordingDriver() = default;

kv4mx_range RecordingDriver::DefaultRange() {
    kv4mx_range r{};
    r.max_jerk = 2000000000;
    r.min_jerk = 954;
    r.min_acc = 125;
    r.max_acc = 500000000;
    r.min_speed = 1;
    r.max_speed = 4000000;
    return r;
}

std::vector<RecordingDriver::Call> RecordingDriver::CallsTo(std::string_view name) const {
    std::vector<Call> out;
    for (const auto& c : calls_) {
        if (c.name == name) {
            out.push_back(c);
        }
    }
    return out;
}

std::string RecordingDriver::Dump() const {
    std::ostringstream s;
    for (const auto& c : calls_) {
        s << c.name << '(';
        for (size_t i = 0; i < c.args.size(); ++i) {
            s << (i ? ", " : "") << c.args[i];
        }
        s << ")\n";
    }
    return s.str();
}

void RecordingDriver::SetResult(std::string_view name, int16_t result) {
    results_[std::string(name)] = result;
}

void RecordingDriver::QueueResults(std::string_view name, std::vector<int16_t> results) {
    // Appends, so repeated calls extend the sequence instead of replacing it.
    auto& q = queued_[std::string(name)];
    q.insert(q.end(), results.begin(), results.end());
}

// Clears the SetResult values because they would win over failAll_. Queued results stay and are
// still used first, and a later SetResult overrides the general failure for its operation.
void RecordingDriver::FailEverything(int16_t result) {
    results_.clear();
    failAll_ = result;
}

void RecordingDriver::SetOutputs(std::string_view name, std::vector<int64_t> values) {
    outputs_[std::string(name)] = std::move(values);
}

int16_t RecordingDriver::ResultFor(const std::string& name, int16_t builtIn) {
    // A used-up queue stays in the map, so the empty check is what lets later calls fall through
    // to the other sources.
    if (auto q = queued_.find(name); q != queued_.end() && !q->second.empty()) {
        int16_t r = q->second.front();
        q->second.erase(q->second.begin());
        return r;
    }
    if (auto r = results_.find(name); r != results_.end()) {
        return r->second;
    }
    if (failAll_) {
        return *failAll_;
    }
    return builtIn;
}

const std::vector<int64_t>* RecordingDriver::OutputsFor(const std::string& name) const {
    auto o = outputs_.find(name);
    return o == outputs_.end() ? nullptr : &o->second;
}

// The args parameter brings its own parentheses, so the expansion calls operator() on a temporary
// Invocation.
#define PAVO_RECORDING_DEFINE(name, params, args) \
    int16_t RecordingDriver::name params {        \
        return Invocation(*this, #name) args;     \
    }
KV4MX_ENTRIES(PAVO_RECORDING_DEFINE)
#undef PAVO_RECORDING_DEFINE

}  // namespace pavo
