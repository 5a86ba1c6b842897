/*
 * Turns the text of a scope CSV back into samples. Read lets ScopeCsv::Parse split the text into a
 * table, then maps each header to an axis and a channel, or to an axis and one of the extra
 * columns, and finally fills one ScopeSample per row through those two maps. An empty cell leaves
 * its valid bit unset, so a value that was not read stays distinct from zero. A header that cannot
 * be placed, a surplus axis or a row without a time ends the reading with an error and no file.
 */
#include "scope/CaptureFile.h"

#include <algorithm>
#include <cmath>

namespace pavo {

namespace {

// "X command (pulses)" -> axis label "X", channel command.
struct Column {
    std::string label;
    ScopeChannel channel;
};

// Matches the end of the header against each channel's name and unit; what stands before is the
// axis label, which may not be empty. "X command (pulses)" ends in " command (pulses)", which
// leaves "X".
std::optional<Column> ColumnOf(std::string_view header) {
    for (int c = 0; c < kScopeChannels; ++c) {
        const auto channel = static_cast<ScopeChannel>(c);
        const ScopeChannelInfo& info = ChannelInfo(channel);
        std::string tail = " " + std::string(info.name);
        if (!info.unit.empty()) {
            tail += " (" + std::string(info.unit) + ")";
        }
        if (header.size() > tail.size() && header.substr(header.size() - tail.size()) == tail) {
            return Column{std::string(header.substr(0, header.size() - tail.size())), channel};
        }
    }
    return std::nullopt;
}

uint16_t InputBit(ScopeChannel channel) {
    switch (channel) {
        case ScopeChannel::Drive:
            return scope_input::Drive;
        case ScopeChannel::LimitPlus:
            return scope_input::LimitPlus;
        case ScopeChannel::LimitMinus:
            return scope_input::LimitMinus;
        case ScopeChannel::Origin:
            return scope_input::Origin;
        case ScopeChannel::Alarm:
            return scope_input::Alarm;
        default:
            // No bit, so OR-ing the result into the inputs changes nothing.
            return 0;
    }
}

// "X INP" of an axis already named by the channels before it.
std::optional<std::pair<int, int>> ExtraOf(std::string_view header,
                                           const std::array<std::string, kScopeAxes>& labels) {
    // Gives the axis index and the index into kExtraColumns. Slots without a label are skipped, so
    // an extra column is recognised only after a channel column has named its axis.
    for (int i = 0; i < kScopeAxes; ++i) {
        const std::string& label = labels[size_t(i)];
        if (label.empty() || header.size() <= label.size() + 1 ||
            header.substr(0, label.size() + 1) != label + " ") {
            continue;
        }
        const std::string_view rest = header.substr(label.size() + 1);
        for (int w = 0; w < 4; ++w) {
            if (rest == ScopeCsv::kExtraColumns[w]) {
                return std::pair{i, w};
            }
        }
    }
    return std::nullopt;
}

int32_t Whole(double v) {
    // Rounds halves away from zero and clamps before the cast, which could not hold a larger
    // value: 2.5 becomes 3, and 3e9 becomes 2147483647.
    return static_cast<int32_t>(std::clamp(std::llround(v), -2147483648LL, 2147483647LL));
}

}  // namespace

std::optional<CaptureFile> CaptureFile::Read(std::string_view text, std::string& error) {
    const auto table = ScopeCsv::Parse(text, error);
    if (!table) {
        return std::nullopt;
    }
    CaptureFile file;
    file.about = table->about;
    // Each column's axis, in the order the labels first appear.
    std::vector<std::pair<int, ScopeChannel>> columns;
    std::vector<std::pair<int, int>> extras;  // axis, which of ScopeCsv::kExtraColumns
    // Column 0 is the time, so the channels start at 1.
    for (size_t k = 1; k < table->header.size(); ++k) {
        if (const auto extra = ExtraOf(table->header[k], file.labels)) {
            extras.push_back(*extra);
            continue;
        }
        // Channels must come first and extras last, because the rows below find an extra cell by
        // its distance from the last channel column.
        if (!extras.empty()) {
            error = "column " + std::to_string(k + 1) + " (\"" + table->header[k] +
                    "\") stands after the columns of INP, EMG, done and finish status";
            return std::nullopt;
        }
        const auto column = ColumnOf(table->header[k]);
        if (!column) {
            error = "column " + std::to_string(k + 1) + " (\"" + table->header[k] +
                    "\") is no channel of the scope";
            return std::nullopt;
        }
        int axis = -1;
        for (int i = 0; i < kScopeAxes; ++i) {
            // Labels fill the slots from 0 without gaps, so a known label is met before the first
            // free slot. If neither is found, the axes are used up.
            if (file.labels[size_t(i)] == column->label) {
                axis = i;
                break;
            }
            if (file.labels[size_t(i)].empty()) {
                file.labels[size_t(i)] = column->label;
                axis = i;
                break;
            }
        }
        if (axis < 0) {
            error = "the file holds more than " + std::to_string(kScopeAxes) + " axes";
            return std::nullopt;
        }
        columns.emplace_back(axis, column->channel);
    }
    for (const auto& row : table->rows) {
        if (!row[0]) {
            error = "a row has no time";
            return std::nullopt;
        }
        ScopeSample s;
        // Seconds in the file, microseconds in the sample: 0.0125 becomes 12500.
        s.timeUs = std::llround(*row[0] * 1e6);
        for (size_t k = 1 + columns.size(); k < row.size(); ++k) {
            if (!row[k]) {
                continue;
            }
            // With three channel columns the extras start at row[4], so row[5] belongs to extras[5
            // - 1 - 3], the second one.
            const auto [axis, which] = extras[k - 1 - columns.size()];
            AxisReading& r = s.axes[size_t(axis)];
            const auto v = static_cast<uint16_t>(std::clamp(*row[k], 0.0, 65535.0));
            if (which < 2) {
                // The group is marked as read even when the value is 0: a written 0 means a low
                // input, an empty cell an unknown one.
                r.valid |= scope_read::Inputs;
                if (v != 0) {
                    r.inputs |= which == 0 ? KV4MX_DI_INP : KV4MX_DI_EMERGENCY;
                }
            } else {
                r.valid |= scope_read::Done;
                if (which == 2) {
                    r.done = v != 0 ? 1 : 0;
                } else {
                    r.finishStatus = v;
                }
            }
        }
        for (size_t k = 1; k < 1 + columns.size() && k < row.size(); ++k) {
            const auto [axis, channel] = columns[k - 1];
            AxisReading& r = s.axes[size_t(axis)];
            if (!row[k]) {
                continue;
            }
            const double v = *row[k];
            switch (channel) {
                case ScopeChannel::Command:
                    r.command = Whole(v);
                    r.valid |= scope_read::Command;
                    break;
                case ScopeChannel::Encoder:
                    r.encoder = Whole(v);
                    r.valid |= scope_read::Encoder;
                    break;
                // The number itself is not stored; that the cell is filled is what counts.
                case ScopeChannel::FollowingError:
                    // It is written only while the servo is on.
                    r.servoOn = 1;
                    r.valid |= scope_read::Servo;
                    break;
                case ScopeChannel::Speed:
                    r.speed = Whole(v);
                    r.valid |= scope_read::Speed;
                    break;
                case ScopeChannel::Acceleration:
                    r.acceleration = Whole(v);
                    r.valid |= scope_read::Acceleration;
                    break;
                default:
                    // The remaining channels are inputs and share one valid bit, so one filled
                    // cell marks the axis's inputs as read.
                    r.valid |= scope_read::Inputs;
                    if (v != 0) {
                        r.inputs |= InputBit(channel);
                    }
                    break;
            }
        }
        for (AxisReading& r : s.axes) {
            // This has to follow both loops, since either may set valid bits. An axis with nothing
            // read at all is left alone, so its servo state stays unknown.
            if (r.valid != 0 && !r.Has(scope_read::Servo)) {
                r.valid |= scope_read::Servo;  // known off: no following error was written
            }
        }
        file.samples.push_back(s);
    }
    return file;
}

// The first matching entry ends the search.
std::optional<std::string> CaptureFile::About(std::string_view key) const {
    for (const auto& [k, v] : about) {
        if (k == key) {
            return v;
        }
    }
    return std::nullopt;
}

}  // namespace pavo
