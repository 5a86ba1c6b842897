/*
 * Writes a stretch of the scope buffer as CSV text and reads such text back into a table. Fields
 * are tied to their names by position alone, so the header loops and the row loops in Write must
 * visit axes, channels and extra columns in the same order and skip the same unlabelled axes.
 * Parse takes one line at a time and gives up at the first bad one, leaving the reason in `error`.
 * Fields are split at plain commas with no quoting, so labels must not contain any.
 */
#include "scope/ScopeCsv.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace pavo {

namespace {

// Whole numbers as integers (plain integer parsers read them), anything else as the shortest
// decimal that reads back the same.
void AppendNumber(std::string& out, double v) {
    char text[32];
    constexpr double kExact = 9007199254740992.0;  // 2^53: every whole double below is exact
    // A whole value below the bound also fits int64_t, which keeps the cast defined: 1000000 is
    // written "1000000" and 0.1 as "0.1". NaN never equals itself, so it takes the second form.
    const auto r = std::trunc(v) == v && std::abs(v) < kExact
                       ? std::to_chars(text, text + sizeof text, static_cast<int64_t>(v))
                       : std::to_chars(text, text + sizeof text, v);
    // to_chars writes no terminator; r.ptr marks where the text ends.
    out.append(text, r.ptr);
}

// A value of an "about" line on one line, whatever it holds.
std::string OneLine(std::string_view text) {
    std::string line(text);
    for (char& c : line) {
        // A line break left in a value would start a new line without '#', which Parse would take
        // for the header.
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return line;
}

// Keeps empty fields: "1,,3" gives three, and an empty line gives one empty field. The views point
// into the text behind `line`, which must outlive them.
std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (true) {
        const size_t comma = line.find(',', start);
        // With no comma left the count wraps to a huge number, and substr cuts it to the rest of
        // the line.
        fields.push_back(line.substr(start, comma - start));
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    return fields;
}

}  // namespace

std::string ScopeCsv::Write(const ScopeBuffer& buffer, uint64_t firstSeq, uint64_t endSeq,
                            const std::array<std::string, kScopeAxes>& labels, const About& about) {
    // BySeq does not check its number, so the range is cut to what is held before any sample is
    // read.
    firstSeq = std::max(firstSeq, buffer.FirstSeq());
    endSeq = std::min(endSeq, buffer.EndSeq());
    std::string out;
    for (const auto& [key, value] : about) {
        out += "# " + OneLine(key) + ": " + OneLine(value) + "\n";
    }
    out += "time (s)";
    for (int i = 0; i < kScopeAxes; ++i) {
        if (labels[static_cast<size_t>(i)].empty()) {
            continue;
        }
        for (int c = 0; c < kScopeChannels; ++c) {
            const ScopeChannelInfo& info = ChannelInfo(static_cast<ScopeChannel>(c));
            out += ',';
            out += labels[static_cast<size_t>(i)];
            out += ' ';
            out += info.name;
            if (!info.unit.empty()) {
                out += " (";
                out += info.unit;
                out += ')';
            }
        }
    }
    // After every axis's traces, what a capture is measured by besides them, so it is
    // measured again as it was when the file is opened.
    for (int i = 0; i < kScopeAxes; ++i) {
        if (!labels[static_cast<size_t>(i)].empty()) {
            for (const char* extra : kExtraColumns) {
                out += ',' + labels[static_cast<size_t>(i)] + ' ' + extra;
            }
        }
    }
    out += '\n';
    // An empty range still gives a table with its header, and leaves before BySeq would be asked
    // for a sample that is not there.
    if (firstSeq >= endSeq) {
        return out;
    }
    const int64_t t0 = buffer.BySeq(firstSeq).timeUs;
    char time[32];
    for (uint64_t seq = firstSeq; seq < endSeq; ++seq) {
        const ScopeSample& s = buffer.BySeq(seq);
        // Six decimals keep whole microseconds: 1234567 after the first row is written 1.234567.
        std::snprintf(time, sizeof time, "%.6f", double(s.timeUs - t0) / 1e6);
        out += time;
        for (int i = 0; i < kScopeAxes; ++i) {
            if (labels[static_cast<size_t>(i)].empty()) {
                continue;
            }
            for (int c = 0; c < kScopeChannels; ++c) {
                // The comma goes out with or without a value, so a missing reading leaves an empty
                // field and the later columns stay in place.
                out += ',';
                if (const auto v = ChannelValue(s.axes[static_cast<size_t>(i)],
                                                static_cast<ScopeChannel>(c))) {
                    AppendNumber(out, *v);
                }
            }
        }
        for (int i = 0; i < kScopeAxes; ++i) {
            if (labels[static_cast<size_t>(i)].empty()) {
                continue;
            }
            const AxisReading& r = s.axes[static_cast<size_t>(i)];
            // INP and EMG hang on one flag, the done value and finish status on the other, so each
            // pair is filled or left empty together.
            const bool inputs = r.Has(scope_read::Inputs), done = r.Has(scope_read::Done);
            out += ',';
            if (inputs)
                out += (r.inputs & KV4MX_DI_INP) != 0 ? '1' : '0';
            out += ',';
            if (inputs)
                out += (r.inputs & KV4MX_DI_EMERGENCY) != 0 ? '1' : '0';
            out += ',';
            if (done)
                AppendNumber(out, r.done);
            out += ',';
            if (done)
                AppendNumber(out, r.finishStatus);
        }
        out += '\n';
    }
    return out;
}

std::optional<ScopeCsv::Table> ScopeCsv::Parse(std::string_view text, std::string& error) {
    Table table;
    size_t lineNo = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        // When no newline is found, end is npos and the whole rest is the line, so the last row
        // needs no newline of its own.
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        ++lineNo;
        // Such lines count only before the header; after it a '#' line is read as a row. One
        // without ": " is passed over.
        if (table.header.empty() && !line.empty() && line.front() == '#') {
            const size_t colon = line.find(": ");
            // Split at the first ": ", so the value may hold more of them: "# note: a: b" gives
            // the key "note" and the value "a: b".
            if (line.size() > 2 && colon != std::string_view::npos) {
                table.about.emplace_back(std::string(line.substr(2, colon - 2)),
                                         std::string(line.substr(colon + 2)));
            }
            continue;
        }
        const auto fields = SplitFields(line);
        if (table.header.empty()) {
            // A blank line before the header is refused here, as its one field is empty; blank
            // lines after the header are skipped.
            if (fields.empty() || fields[0] != "time (s)") {
                error = "the first column is not \"time (s)\"";
                return std::nullopt;
            }
            table.header.assign(fields.begin(), fields.end());
            continue;
        }
        if (line.empty()) {
            continue;
        }
        if (fields.size() != table.header.size()) {
            error = "row " + std::to_string(lineNo) + " has " + std::to_string(fields.size()) +
                    " fields, the header " + std::to_string(table.header.size());
            return std::nullopt;
        }
        std::vector<std::optional<double>> row;
        row.reserve(fields.size());
        for (std::string_view f : fields) {
            if (f.empty()) {
                // An empty optional keeps "no reading" apart from a reading of 0.
                row.emplace_back();
                continue;
            }
            double v = 0;
            const auto r = std::from_chars(f.data(), f.data() + f.size(), v);
            // from_chars skips no spaces and stops at the first character it cannot use, so " 12"
            // and "12x" are both refused.
            if (r.ec != std::errc() || r.ptr != f.data() + f.size()) {
                error = "row " + std::to_string(lineNo) + " holds \"" + std::string(f) +
                        "\", which is not a number";
                return std::nullopt;
            }
            row.emplace_back(v);
        }
        table.rows.push_back(std::move(row));
    }
    // No header was met: the text held nothing, or only '#' lines.
    if (table.header.empty()) {
        error = "the text is empty";
        return std::nullopt;
    }
    return table;
}

}  // namespace pavo
