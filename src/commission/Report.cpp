/*
 * Renders a results document as one HTML page, appended to a string from top to bottom, and writes
 * that page and its JSON twin. Html walks the facts, configuration, profile, checklist and
 * sequences in that order and hands the larger parts to helpers that return finished markup. Text
 * taken from the document passes through Text or Plain and then Escape, while the output of
 * VerdictMark, Plot and the table helpers is markup already and must not be escaped again. The
 * code leans on the keys that ResultsDocument::Build writes and ResultsDocument::Read demands. The
 * functions share no changing state.
 */
#include "commission/Report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "cli/OutputFile.h"
#include "commission/ResultsDocument.h"

namespace pavo {
namespace {

// Replaces the characters that could end a text node or a quoted attribute, so the result fits
// both places. It is one pass over the input, so the ampersands it writes are not escaped again;
// calling it twice on the same text would do that. The five characters are ASCII, so the bytes of
// longer UTF-8 characters pass through as they are.
std::string Escape(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Declared ahead because Text falls back on it for values that are not strings, while its
// definition comes after Num, which it needs.
std::string Plain(const Json& v);

// A missing key and a null both give an empty text, which is how Html decides to leave out
// optional rows. Other values that are not strings go through Plain, so a slot stored as the
// number 3 reads "3".
std::string Text(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return {};
    return it->is_string() ? it->get<std::string>() : Plain(*it);
}

// Formats in fixed notation with the given number of decimals, rounding the rest away: 12.345 with
// 1 decimal gives "12.3". The buffer limits the text to 47 characters.
std::string Num(double value, int decimals = 0) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// A value as a person reads it: text as it is, whole numbers without a decimal point, a list
// joined by commas; nothing at all as a dash.
std::string Plain(const Json& v) {
    if (v.is_null())
        return "-";
    if (v.is_string())
        return v.get<std::string>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // Whole floats below 1e15 are held exactly by a double and print without a point, so 12.0
        // reads "12". Anything else, infinities included, takes six significant digits: 0.1234567
        // reads "0.123457".
        if (std::isfinite(d) && d == std::round(d) && std::fabs(d) < 1e15)
            return Num(d);
        char text[48];
        std::snprintf(text, sizeof text, "%.6g", d);
        return text;
    }
    // Items are formatted by this same function, so a null inside a list shows as a dash and a
    // nested list is joined in turn.
    if (v.is_array()) {
        std::string joined;
        for (const Json& item : v)
            joined += (joined.empty() ? "" : ", ") + Plain(item);
        return joined.empty() ? "-" : joined;
    }
    // Integers, booleans and objects arrive here and keep their JSON spelling.
    return v.dump();
}

// The profile of one axis, to show pulses in the machine's unit beside them.
struct Unit {
    // The defaults stand for an axis without a profile entry; with this name WithUnit adds no
    // second value in brackets.
    std::string name = "pulses";
    double perUnit = 1;
};

// Finds the profile entry with the sequence's slot and axis. A null or missing profile, or no
// matching entry, leaves the defaults; if several entries match, the last one counts.
Unit UnitOf(const Json& doc, const Json& sequence) {
    Unit u;
    const auto profile = doc.find("profile");
    if (profile == doc.end() || !profile->is_object() || !profile->contains("axes"))
        return u;
    for (const Json& a : (*profile)["axes"]) {
        // The two fallback slots differ on purpose of the comparison: an entry without a slot must
        // not match a sequence without one.
        if (a.value("slot", -1) == sequence.value("slot", -2) &&
            a.value("axis", "") == sequence.value("axis", "")) {
            u.name = a.value("unit", "pulses");
            u.perUnit = a.value("pulses_per_unit", 1.0);
        }
    }
    return u;
}

// Shows a value with its unit and, for pulses on an axis with its own unit, the converted value in
// brackets. Values in ms or PPS are left alone because the pulse scale does not apply to them.
std::string WithUnit(double value, const std::string& unit, const Unit& axis) {
    std::string text = Num(value, std::fabs(value - std::round(value)) > 1e-9 ? 2 : 0) + " " + unit;
    // A scale above 0 is needed by both the logarithm and the division below.
    if (unit == "pulses" && axis.name != "pulses" && axis.perUnit > 0) {
        // Enough decimals for one pulse to stay visible. At 1000 pulses per mm the logarithm is 3,
        // so 1234 pulses read "1.234 mm"; 2500 per unit rounds up to 4 decimals. A scale below 1
        // gives a negative logarithm, which is raised to 0.
        const int decimals =
            std::clamp(static_cast<int>(std::ceil(std::log10(axis.perUnit))), 0, 6);
        text += " (" + Num(value / axis.perUnit, decimals) + " " + axis.name + ")";
    }
    return text;
}

// Turns a verdict into a coloured label. A text that matches none of the known verdicts becomes
// "NOT RUN" and is not copied into the page, and whatever is not "pass" takes the failing colour.
std::string VerdictMark(const std::string& verdict) {
    const std::string upper = verdict == "pass"        ? "PASS"
                              : verdict == "fail"      ? "FAIL"
                              : verdict == "refused"   ? "REFUSED"
                              : verdict == "stopped"   ? "STOPPED"
                              : verdict == "skipped"   ? "SKIPPED"
                              : verdict == "timed out" ? "TIMED OUT"
                                                       : "NOT RUN";
    return "<span class=\"mark " + (verdict == "pass" ? std::string("pass") : "fail") + "\">" +
           upper + "</span>";
}

// A polyline of (x, y) points scaled into the box; points without a value break the line.
std::string Path(const std::vector<double>& t, const std::vector<std::optional<double>>& y,
                 double t0, double t1, double y0, double y1, int left, int top, int width,
                 int height) {
    std::string d;
    // Whether the previous drawn point had a value: if so the next point is joined by a line,
    // otherwise it starts a new stretch with a move.
    bool pen = false;
    // One point per pixel column at most: a long capture draws as fast as a short one.
    const std::size_t stride = std::max<std::size_t>(1, t.size() / static_cast<std::size_t>(width));
    // y is indexed by the positions of t, so it must be at least as long as t. With 6400 samples
    // over a width of 640 the stride is 10 and 640 points are visited.
    for (std::size_t i = 0; i < t.size(); i += stride) {
        if (!y[i]) {
            pen = false;
            continue;
        }
        // The lower bound on the span avoids a division by zero when there is a single sample;
        // that point then lands on the left edge.
        const double x = left + (t[i] - t0) / std::max(t1 - t0, 1e-9) * width;
        // SVG's y grows downwards, so the value is subtracted from the bottom edge. With top 20
        // and height 160, y0 lands at 180 and y1 at 20.
        const double v = top + height - (*y[i] - y0) / std::max(y1 - y0, 1e-9) * height;
        d += (pen ? " L" : " M") + Num(x, 1) + " " + Num(v, 1);
        pen = true;
    }
    return d;
}

// Draws the traces over one shared time axis and one shared value range. There must be a name for
// each trace, and t must be in ascending order because its first and last entries are taken as the
// ends of the axis.
std::string Plot(const std::string& title, const std::vector<double>& t,
                 const std::vector<std::vector<std::optional<double>>>& traces,
                 const std::vector<std::string>& names, const std::string& unit) {
    constexpr int kW = 640, kH = 160, kLeft = 70, kTop = 20;
    // Start values that the first real value replaces. If lo is still above hi after the loops, no
    // trace held a value and the range falls back to 0.
    double lo = 1e300, hi = -1e300;
    for (const auto& trace : traces) {
        for (const auto& v : trace) {
            if (v) {
                lo = std::min(lo, *v);
                hi = std::max(hi, *v);
            }
        }
    }
    if (lo > hi)
        lo = hi = 0;
    // Widens a flat range, so a trace that stays at 500 is drawn in the middle of 499 to 501. It
    // also keeps the two whole-number labels apart.
    if (hi - lo < 1) {
        lo -= 1;
        hi += 1;
    }
    const double t0 = t.empty() ? 0 : t.front(), t1 = t.empty() ? 1 : t.back();
    std::string svg = "<svg viewBox=\"0 0 " + std::to_string(kW + kLeft + 20) + " " +
                      std::to_string(kH + kTop + 40) + "\" role=\"img\" aria-label=\"" +
                      Escape(title) + "\">";
    svg += "<rect x=\"" + std::to_string(kLeft) + "\" y=\"" + std::to_string(kTop) + "\" width=\"" +
           std::to_string(kW) + "\" height=\"" + std::to_string(kH) +
           "\" fill=\"none\" stroke=\"#888\"/>";
    svg += "<text x=\"" + std::to_string(kLeft) + "\" y=\"14\" class=\"t\">" + Escape(title) +
           " (" + Escape(unit) + ")</text>";
    svg += "<text x=\"" + std::to_string(kLeft - 4) + "\" y=\"" + std::to_string(kTop + 10) +
           "\" class=\"a\" text-anchor=\"end\">" + Num(hi) + "</text>";
    svg += "<text x=\"" + std::to_string(kLeft - 4) + "\" y=\"" + std::to_string(kTop + kH) +
           "\" class=\"a\" text-anchor=\"end\">" + Num(lo) + "</text>";
    // Time is labelled from the first sample, whatever its own t_ms is, so the right label is the
    // span and not the last timestamp.
    svg += "<text x=\"" + std::to_string(kLeft) + "\" y=\"" + std::to_string(kTop + kH + 16) +
           "\" class=\"a\">0 ms</text>";
    svg += "<text x=\"" + std::to_string(kLeft + kW) + "\" y=\"" + std::to_string(kTop + kH + 16) +
           "\" class=\"a\" text-anchor=\"end\">" + Num(t1 - t0) + " ms</text>";
    // Dash pattern and colour change together, which keeps the traces apart on a page printed
    // without colour. A fourth trace would take the first style again.
    const char* dashes[] = {"", " stroke-dasharray=\"6 3\"", " stroke-dasharray=\"2 2\""};
    const char* colours[] = {"#1f5fa8", "#c0392b", "#2e8b57"};
    for (std::size_t i = 0; i < traces.size(); ++i) {
        svg += "<path d=\"" + Path(t, traces[i], t0, t1, lo, hi, kLeft, kTop, kW, kH) +
               "\" fill=\"none\" stroke=\"" + colours[i % 3] + "\" stroke-width=\"1.2\"" +
               dashes[i % 3] + "/>";
        svg += "<text x=\"" + std::to_string(kLeft + 10 + 160 * static_cast<int>(i)) + "\" y=\"" +
               std::to_string(kTop + kH + 34) + "\" class=\"a\" fill=\"" + colours[i % 3] + "\">" +
               Escape(names[i]) + "</text>";
    }
    return svg + "</svg>";
}

// Reads one list of samples. An entry that is not a number becomes an empty value and is not
// dropped, so positions still line up with t_ms and Path leaves a gap there.
std::vector<std::optional<double>> Column(const Json& samples, const char* key) {
    std::vector<std::optional<double>> values;
    for (const Json& v : samples.value(key, Json::array())) {
        values.push_back(v.is_number() ? std::optional<double>(v.get<double>()) : std::nullopt);
    }
    return values;
}

// Shows the captured cycle as two plots and a table of its measurements. "samples" and "t_ms" must
// be present, since a const lookup of a missing key is undefined; ResultsDocument::Read demands
// both.
std::string WorstCycle(const Json& worst, const Unit& unit) {
    const Json& samples = worst["samples"];
    std::vector<double> t;
    for (const Json& v : samples["t_ms"])
        t.push_back(v.is_number() ? v.get<double>() : 0);
    const auto command = Column(samples, "command"), encoder = Column(samples, "encoder");
    // Entries stay empty where either counter has no value, so the difference is not drawn from
    // half a reading.
    std::vector<std::optional<double>> error(command.size());
    for (std::size_t i = 0; i < command.size() && i < encoder.size(); ++i) {
        if (command[i] && encoder[i])
            error[i] = *command[i] - *encoder[i];
    }
    std::string html = "<figure><figcaption>Worst cycle: " + Escape(Text(worst, "label")) + " (" +
                       Escape(Text(worst, "why")) + "), " + std::to_string(t.size()) +
                       " samples</figcaption>";
    html += Plot("Position", t, {command, encoder}, {"command", "encoder"}, "pulses");
    html += Plot("Command - encoder", t, {error}, {"command - encoder"}, "pulses");
    html += "</figure>";
    const Json m = worst.value("measurements", Json::object());
    if (!m.empty()) {
        html += "<table class=\"m\"><tr><th>measurement</th><th>value</th></tr>";
        for (auto it = m.begin(); it != m.end(); ++it) {
            std::string value = Text(m, it.key().c_str());
            // The key's name decides about the unit: "largest_following_error_pulses" also gets
            // the machine's unit, while "final_command" is shown as a bare number.
            if (it->is_number() && it.key().find("pulses") != std::string::npos)
                value = WithUnit(it->get<double>(), "pulses", unit);
            html += "<tr><td>" + Escape(it.key()) + "</td><td>" + Escape(value) + "</td></tr>";
        }
        html += "</table>";
    }
    return html;
}

// A sequence's measured values, one row each.
std::string Measured(const Json& measured) {
    std::string h = "<table class=\"c\"><tr><th>measured</th><th>value</th></tr>";
    // A nested object, such as the "sides" of a homing sequence, comes out as JSON text in its
    // cell.
    for (const auto& [key, value] : measured.items())
        h += "<tr><td>" + Escape(key) + "</td><td>" + Escape(Plain(value)) + "</td></tr>";
    return h + "</table>";
}

// Steps as a table, their keys as the heading; long runs show their first and last rows.
std::string Steps(const Json& steps) {
    // The columns are the keys of the first step. A later step that lacks one shows a dash, and a
    // key that first appears in a later step gets no column.
    if (steps.empty() || !steps[0].is_object())
        return {};
    constexpr std::size_t kHead = 40, kTail = 10;
    std::string html = "<table class=\"s\"><tr>";
    for (auto it = steps[0].begin(); it != steps[0].end(); ++it)
        html += "<th>" + Escape(it.key()) + "</th>";
    html += "</tr>";
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // With 100 steps, rows 0 to 39 are written, then a line saying 50 more, then i jumps to 90
        // and the same pass goes on to write that row, up to 99. With 50 steps or fewer nothing is
        // left out.
        if (i == kHead && steps.size() > kHead + kTail) {
            html += "<tr><td colspan=\"" + std::to_string(steps[0].size()) + "\">... " +
                    std::to_string(steps.size() - kHead - kTail) +
                    " more (all of them in the JSON twin)</td></tr>";
            i = steps.size() - kTail;
        }
        html += "<tr>";
        for (auto it = steps[0].begin(); it != steps[0].end(); ++it) {
            const auto v = steps[i].find(it.key());
            html += "<td>" + Escape(v == steps[i].end() ? "-" : Plain(*v)) + "</td>";
        }
        html += "</tr>";
    }
    return html + "</table>";
}

// The checklist steps, one row each: the step, what it asks, what was seen, the verdict.
std::string Checklist(const Json& steps) {
    std::string h =
        "<h2>Checklist</h2>\n<table class=\"c\"><tr><th>axis</th><th>step</th>"
        "<th>criteria</th><th>measured</th><th>verdict</th><th>diagnosis</th></tr>";
    // Each step must hold "criteria" and "measured"; ResultsDocument::Read checks both when the
    // document comes from a file.
    for (const Json& s : steps) {
        std::string criteria;
        for (const Json& c : s["criteria"])
            criteria += (criteria.empty() ? "" : "; ") + Plain(c);
        std::string measured;
        for (const auto& [key, value] : s["measured"].items())
            measured += (measured.empty() ? "" : "; ") + key + " " + Plain(value);
        h += "<tr><td>slot " + Escape(Text(s, "slot")) + " " + Escape(Text(s, "axis")) +
             "</td><td>" + Escape(Text(s, "step")) + "</td><td>" + Escape(criteria) + "</td><td>" +
             Escape(measured.empty() ? "-" : measured) + "</td><td>" +
             VerdictMark(Text(s, "verdict")) + "</td><td>" + Escape(Text(s, "diagnosis")) +
             "</td></tr>";
    }
    return h + "</table>\n";
}

// The print rules keep figures on one page and headings next to what follows, but let the
// preformatted JSON run over a page break.
constexpr const char* kStyle = R"(
body { font-family: sans-serif; font-size: 11pt; margin: 2em; color: #111; }
h1 { font-size: 18pt; margin-bottom: 0.2em; }
h2 { font-size: 14pt; border-bottom: 1px solid #999; margin-top: 1.5em; }
h3 { font-size: 12pt; }
table { border-collapse: collapse; margin: 0.5em 0; }
td, th { border: 1px solid #bbb; padding: 2px 6px; text-align: left; vertical-align: top; }
th { background: #eee; }
pre { font-size: 8pt; white-space: pre-wrap; overflow-wrap: anywhere; border: 1px solid #ccc; padding: 0.5em; }
.mark { font-weight: bold; padding: 0 0.4em; }
.mark.pass { color: #1b6e2d; }
.mark.fail { color: #b00020; }
svg { width: 100%; max-width: 730px; display: block; }
svg .t { font-size: 12px; } svg .a { font-size: 10px; }
section.sequence { break-inside: avoid-page; }
figure { margin: 0.5em 0; break-inside: avoid; }
@media print { body { margin: 0; } h2 { break-after: avoid; } pre { break-inside: auto; } }
)";

}  // namespace

// The document must hold "program", "driver", "controller", "configuration" and "sequences",
// because the const lookups below do not check for missing keys. Build writes them and Read
// refuses a file without them.
std::string Report::Html(const Json& doc) {
    const std::string verdict = Text(doc, "verdict");
    std::string h =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<title>Commissioning report " +
        Escape(Text(doc, "date")) + "</title><style>" + kStyle + "</style></head><body>\n";
    h += "<h1>Commissioning report " + VerdictMark(verdict) + "</h1>\n";
    const Json& program = doc["program"];
    const Json& driver = doc["driver"];
    h += "<table class=\"facts\">";
    // Appends to h where it stands, so it may be called only while a table is open. It escapes
    // both texts; callers pass them raw.
    const auto row = [&](const std::string& name, const std::string& value) {
        h += "<tr><th>" + Escape(name) + "</th><td>" + Escape(value) + "</td></tr>";
    };
    row("Date (UTC)", Text(doc, "date"));
    row("Technician", Text(doc, "technician"));
    row("Program", Text(program, "name") + " " + Text(program, "version"));
    row("Driver library", Text(driver, "path"));
    if (!Text(driver, "file").empty())
        row("Driver file", Text(driver, "file"));
    row("Driver version", Text(driver, "version"));
    if (!Text(driver, "sha256").empty())
        row("Driver SHA-256", Text(driver, "sha256"));
    std::string modules;
    for (const Json& m : doc["controller"].value("modules", Json::array())) {
        modules += (modules.empty() ? "" : "; ") + std::string("slot ") + Text(m, "slot") +
                   " (card id " + Text(m, "card_id") + ", " + Text(m, "axes") + " axes)";
    }
    row("Modules", modules.empty() ? "none" : modules);
    h += "</table>\n";
    if (!Text(doc, "remarks").empty())
        h += "<h2>Remarks</h2><p>" + Escape(Text(doc, "remarks")) + "</p>\n";

    const Json& config = doc["configuration"];
    h += "<h2>Configuration</h2><table>";
    row("File", Text(config, "path"));
    if (config.value("present", false)) {
        row("SHA-256", Text(config, "sha256"));
        row("Sent to the axes before the run", config.value("applied", false) ? "yes" : "no");
    } else {
        row("State", "no configuration file: the modules ran with the settings they had");
    }
    h += "</table>";
    if (config.contains("as_delivered") && config["as_delivered"].is_object()) {
        const Json& d = config["as_delivered"];
        h += "<h3>Against the as-delivered file " + Escape(Text(d, "path")) + "</h3>";
        h += "<p>SHA-256 " + Escape(Text(d, "sha256")) + "</p>";
        const Json lines = d.value("differences", Json::array());
        if (lines.empty()) {
            h += "<p>No difference.</p>";
        } else {
            h += "<ul>";
            for (const Json& line : lines)
                h += "<li>" + Escape(Plain(line)) + "</li>";
            h += "</ul>";
        }
    }
    // Indented by one space per level so the exported JSON stays readable in the preformatted
    // block.
    if (config.contains("export") && !config["export"].is_null())
        h += "<h3>The configuration as exported (config export)</h3><pre>" +
             Escape(config["export"].dump(1)) + "</pre>";

    if (doc.contains("profile") && doc["profile"].is_object()) {
        h += "<h2>Machine profile</h2><table><tr><th>axis</th><th>name</th><th>unit</th>"
             "<th>pulses per unit</th><th>travel</th></tr>";
        for (const Json& a : doc["profile"].value("axes", Json::array())) {
            // Travel is shown only when it is a list; an axis without one gets a dash.
            const Json travel = a.value("travel", Json());
            h += "<tr><td>slot " + Escape(Text(a, "slot")) + " " + Escape(Text(a, "axis")) +
                 "</td><td>" + Escape(Text(a, "name")) + "</td><td>" + Escape(Text(a, "unit")) +
                 "</td><td>" + Escape(Text(a, "pulses_per_unit")) + "</td><td>" +
                 Escape(travel.is_array() ? Plain(travel) : "-") + "</td></tr>";
        }
        h += "</table>";
    }

    const bool checklist = doc.contains("checklist") && doc["checklist"].is_array();
    if (checklist)
        h += Checklist(doc["checklist"]);
    h += "<h2>Sequences</h2>\n";
    // The remark appears only beside a checklist; without one the heading stands alone.
    if (checklist && doc["sequences"].empty())
        h += "<p>None run.</p>\n";
    int n = 0;
    for (const Json& s : doc["sequences"]) {
        ++n;
        // Looked up per sequence, because sequences may run on axes with different scales.
        const Unit unit = UnitOf(doc, s);
        h += "<section class=\"sequence\"><h3>" + std::to_string(n) + ". " +
             Escape(Text(s, "title")) + ", slot " + Escape(Text(s, "slot")) + " axis " +
             Escape(Text(s, "axis")) + " " + VerdictMark(Text(s, "verdict")) + "</h3>";
        h += "<p><b>Diagnosis:</b> " + Escape(Text(s, "diagnosis")) + "</p>";
        if (!s["criteria"].empty()) {
            h += "<table class=\"c\"><tr><th>criterion</th><th>bound</th><th>measured</th>"
                 "<th>verdict</th></tr>";
            for (const Json& c : s["criteria"]) {
                const std::string u = Text(c, "unit");
                const auto measured = c.find("measured");
                // Limit and measured value share the criterion's unit, so both are converted or
                // neither is.
                h += "<tr><td>" + Escape(Text(c, "what")) + "</td><td>" +
                     Escape(Text(c, "bound") + " " + WithUnit(c["limit"].get<double>(), u, unit)) +
                     "</td><td>" +
                     Escape(measured != c.end() && measured->is_number()
                                ? WithUnit(measured->get<double>(), u, unit)
                                : "not measured") +
                     "</td><td>" + VerdictMark(c["pass"].get<bool>() ? "pass" : "fail") +
                     "</td></tr>";
            }
            h += "</table>";
        }
        if (s.contains("measured") && s["measured"].is_object() && !s["measured"].empty())
            h += "<p><b>Measured:</b></p>" + Measured(s["measured"]);
        h += Steps(s["steps"]);
        if (s.contains("plan") && s["plan"].is_object())
            h += "<p><b>As planned:</b></p><pre>" + Escape(s["plan"].dump()) + "</pre>";
        // A sequence that captured no cycle has no object here and the plots are left out.
        if (s.contains("worst_cycle") && s["worst_cycle"].is_object())
            h += WorstCycle(s["worst_cycle"], unit);
        h += "</section>\n";
    }
    h += "<h2>What the measurements rest on</h2><p>" + Escape(Text(doc, "basis")) +
         ". Every value comes from the modules' own counters and inputs, read through the "
         "driver library named above.</p>\n";
    h += "<p>Overall: " + VerdictMark(verdict) + "</p>\n</body></html>\n";
    return h;
}

// Writes the JSON first. If that fails the page is not attempted; if the page fails, the JSON
// already written stays. With both paths empty nothing is written and the result is true.
bool Report::Write(const Json& results, const std::string& htmlPath, const std::string& jsonPath,
                   std::string& error) {
    if (!jsonPath.empty() && !OutputFile::Write(jsonPath, ResultsDocument::Text(results), error))
        return false;
    // The page is rendered only when it has a path, since the test on the left settles the rest.
    return htmlPath.empty() || OutputFile::Write(htmlPath, Html(results), error);
}

}  // namespace pavo
