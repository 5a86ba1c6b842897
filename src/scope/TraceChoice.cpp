/*
 * Keeps the display choices of the scope's traces and words them for the legend. An axis or
 * channel out of range is caught before the arrays are indexed: it reads as not shown, gets
 * default settings and has no note. Note puts a trace's scale and offset into text through
 * TraceNumber.
 */
#include "scope/TraceChoice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace pavo {

namespace {

bool Valid(int axis, ScopeChannel channel) {
    return axis >= 0 && axis < kScopeAxes && int(channel) >= 0 && int(channel) < kScopeChannels;
}

}  // namespace

std::string TraceNumber(double v) {
    char text[64];
    if (std::abs(v) >= 1e-6 && std::abs(v) < 1e15) {
        // Up to nine significant digits, the zeros after the last one cut.
        const int decimals = std::max(0, 8 - int(std::floor(std::log10(std::abs(v)))));
        std::snprintf(text, sizeof text, "%.*f", decimals, v);
        // Only zeros after a decimal point may go: 500 prints as "500.000000" and ends as "500",
        // while 1000000000 gets no decimals and must keep its zeros.
        if (std::strchr(text, '.') != nullptr) {
            char* end = text + std::strlen(text) - 1;
            while (*end == '0') {
                *end-- = '\0';
            }
            if (*end == '.') {
                *end = '\0';
            }
        }
    } else if (v == 0) {
        return "0";
    } else {
        std::snprintf(text, sizeof text, "%.6g", v);
    }
    return text;
}

bool TraceChoice::AxisShown(int axis) const {
    return axis >= 0 && axis < kScopeAxes && axisShown_[size_t(axis)];
}

void TraceChoice::ShowAxis(int axis, bool shown) {
    if (axis >= 0 && axis < kScopeAxes) {
        axisShown_[size_t(axis)] = shown;
    }
}

const TraceChoice::Channel& TraceChoice::At(int axis, ScopeChannel channel) const {
    static const Channel none;
    return Valid(axis, channel) ? channels_[size_t(axis)][size_t(channel)] : none;
}

TraceChoice::Channel& TraceChoice::At(int axis, ScopeChannel channel) {
    static Channel spare;
    if (!Valid(axis, channel)) {
        // Wiped at each call, so what a caller wrote through an invalid axis or channel is not
        // read back at the next.
        spare = Channel{};
        return spare;
    }
    return channels_[size_t(axis)][size_t(channel)];
}

// Validity is tested here because At answers an invalid channel with defaults, whose shown is
// true.
bool TraceChoice::Shown(int axis, ScopeChannel channel) const {
    return AxisShown(axis) && Valid(axis, channel) && At(axis, channel).shown;
}

std::string TraceChoice::Note(int axis, ScopeChannel channel) const {
    if (!Valid(axis, channel) || ChannelInfo(channel).digital) {
        return "";
    }
    if (autoScale) {
        return "normalised";
    }
    const Channel& c = At(axis, channel);
    std::string note;
    if (c.scale != 1) {
        note = "\u00d7" + TraceNumber(c.scale);
    }
    if (c.offset != 0) {
        // A negative offset brings its own minus from TraceNumber.
        note += (note.empty() ? "" : " ") + std::string(c.offset > 0 ? "+" : "") +
                TraceNumber(c.offset);
    }
    return note;
}

void TraceChoice::Reset() {
    *this = TraceChoice{};
}

}  // namespace pavo
