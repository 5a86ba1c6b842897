/*
 * Builds the scope's readout as text: the capture state, each axis's measurements, contour errors
 * and the values under the cursors. Every public method works from its arguments alone and returns
 * an empty string when it has nothing to show, so the parts can be put together freely. A value
 * that is missing, as an empty optional or NaN, is generally shown as a dash. For the measurements
 * InUnits decides per axis between machine units and raw pulses, and both cursor texts leave
 * digital channels out.
 */
#include "scope/ScopeReadout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pavo {

namespace {

std::string Fixed(double v, int decimals) {
    char text[48];
    // Rounds to the decimals asked for; text beyond 47 characters would be cut, not written past
    // the array.
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// A number as the windows show counters: signed decimal.
std::string Int(double v) {
    return Fixed(v, 0);
}

std::string IntOrDash(double v) {
    // NaN stands for "no value here" in the cursor texts and must not reach the number formatting.
    return std::isnan(v) ? std::string("-") : Int(v);
}

std::string SecondsOrDash(const std::optional<double>& s) {
    return s ? Fixed(*s, 3) + " s" : std::string("-");
}

// Values of one axis as the readout shows them: pulses, or the machine's unit to the
// resolution of one pulse.
bool InUnits(const ScopeReadout::Unit& u) {
    // Must hold before Scaled is called: it takes the logarithm of pulsesPerUnit and divides by
    // it.
    return !u.name.empty() && u.pulsesPerUnit > 0;
}

std::string Scaled(const ScopeReadout::Unit& u, double pulses) {
    // Enough decimals to tell one pulse from the next: 1000 pulses per unit gives 3, and 2000
    // gives 4, since log10 is about 3.3. The 1e-9 keeps a logarithm that lands a hair above 3 from
    // being raised to 4. Fewer than one pulse per unit would give a negative count, which the
    // clamp lifts to 0.
    const int decimals = std::clamp(int(std::ceil(std::log10(u.pulsesPerUnit) - 1e-9)), 0, 6);
    return Fixed(pulses / u.pulsesPerUnit, decimals);
}

// A position or an error: "12.500 mm (12500)", or "12500".
std::string Position(const ScopeReadout::Unit& u, double pulses) {
    return InUnits(u) ? Scaled(u, pulses) + " " + u.name + " (" + Int(pulses) + ")" : Int(pulses);
}

// "-4.000 mm/s" or "-4000 PPS".
std::string Rate(const ScopeReadout::Unit& u, double pulses, const char* per,
                 const char* pulseUnit) {
    // Speeds and accelerations both count pulses, so the factor for positions converts them too;
    // only the suffix `per` differs.
    return InUnits(u) ? Scaled(u, pulses) + " " + u.name + per : Int(pulses) + " " + pulseUnit;
}

std::string Settled(const Settling& s, int32_t band, const ScopeReadout::Unit& unit) {
    // Without an end of the command there is no moment to measure from, so one line replaces the
    // whole block.
    if (!s.valid) {
        return "  settling: the command did not end in the capture\n";
    }
    std::string text = "  settling, band \u00b1" + std::to_string(band) + " pulses:\n";
    text += "    to INP: " + SecondsOrDash(s.inpS) + "\n";
    text += "    into the band: " + SecondsOrDash(s.bandS) + "\n";
    text += "    overshoot: " +
            (s.overshoot ? (InUnits(unit) ? Position(unit, *s.overshoot)
                                          : std::to_string(*s.overshoot) + " pulses")
                         : std::string("-")) +
            "\n";
    // Peak and RMS are shown only as a pair. In plain pulses the peak is a whole number, while the
    // RMS, being a mean, keeps one decimal.
    if (s.cruisePeakError && s.cruiseRmsError && InUnits(unit)) {
        text += "    cruise following error: peak " + Position(unit, *s.cruisePeakError) +
                ", RMS " + Position(unit, *s.cruiseRmsError) + "\n";
    } else if (s.cruisePeakError && s.cruiseRmsError) {
        text += "    cruise following error: peak " + std::to_string(*s.cruisePeakError) +
                ", RMS " + Fixed(*s.cruiseRmsError, 1) + " pulses\n";
    } else {
        text += "    cruise following error: -\n";
    }
    return text;
}

std::string CursorTimes(std::optional<double> a, std::optional<double> b) {
    std::string text = "\nCursors";
    if (a)
        text += "  A " + Fixed(*a, 3) + " s";
    if (b)
        text += "  B " + Fixed(*b, 3) + " s";
    // Signed: with A at 2.500 s and B at 1.000 s this reads -1.500 s.
    if (a && b)
        text += "  B-A " + Fixed(*b - *a, 3) + " s";
    return text + "\n";
}

}  // namespace

std::string ScopeReadout::Mode(bool capture, uint32_t spanS, CaptureTrigger::State state,
                               bool startLost) {
    // Rolling needs no trigger, so the state and startLost are not looked at.
    if (!capture) {
        return "Roll: the last " + std::to_string(spanS) + " s.\n";
    }
    switch (state) {
        case CaptureTrigger::State::Armed:
            return "Capture: armed, waiting for DRV to rise.\n";
        case CaptureTrigger::State::Recording:
            return "Capture: recording the move...\n";
        case CaptureTrigger::State::Tail:
            return "Capture: the move is done, recording its tail...\n";
        case CaptureTrigger::State::Captured:
            return std::string("Captured (Run waits for the next move).\n") +
                   (startLost ? "The move outlasted the sample ring: the traces show its last "
                                "part, the measurements all of it.\n"
                              : "");
        // Leaves the switch for the empty text below. With no default label, compilers can warn
        // when a new state is not handled.
        case CaptureTrigger::State::Idle:
            break;
    }
    return "";
}

std::string ScopeReadout::Measurements(
    const std::array<MoveMeasurements, kScopeAxes>& measured, const Letters& letters,
    const std::array<std::optional<Settling>, kScopeAxes>& settled, int32_t band,
    const Units& units) {
    std::string text;
    for (size_t i = 0; i < kScopeAxes; ++i) {
        const MoveMeasurements& m = measured[i];
        // An axis without a valid sample gets no heading, so its zeros are not mistaken for
        // measured values.
        if (!m.valid) {
            continue;
        }
        const Unit& unit = units[i];
        text += "\n" + letters[i] + "\n";
        text += "  duration: " + Fixed(m.durationS, 3) + " s\n";
        text += "  peak speed: " + Rate(unit, m.peakSpeed, "/s", "PPS") + "\n";
        text +=
            "  peak acceleration: " + Rate(unit, m.peakAcceleration, "/s\u00b2", "PPS/s") + "\n";
        text +=
            "  peak deceleration: " + Rate(unit, m.peakDeceleration, "/s\u00b2", "PPS/s") + "\n";
        if (m.hasFinal) {
            text += "  final command: " + Position(unit, m.finalCommand) + "\n";
            text += "  final encoder: " + Position(unit, m.finalEncoder) + "\n";
        }
        // hasFollowingError tells an error of 0 from no error at all; without it a servo that was
        // off would read as perfect following.
        text += "  largest following error: " +
                (m.hasFollowingError ? Position(unit, m.largestFollowingError) : "servo off") +
                "\n";
        text += "  finish: " + (m.finishReason.empty() ? "-" : m.finishReason) + "\n";
        // `settled` is empty for an axis where settling was not asked about; one that was asked
        // but could not be measured still gets its line from Settled.
        if (settled[i]) {
            text += Settled(*settled[i], band, unit);
        }
    }
    return text;
}

std::string ScopeReadout::Contours(const std::vector<Plane>& planes) {
    std::string text;
    for (const Plane& p : planes) {
        if (!p.error.valid) {
            continue;
        }
        text += "\n" + p.name + " contour error (" + (p.error.arc ? "arc" : "line") + ", " +
                (p.error.ofEncoders ? "encoders" : "command") + "):\n  peak " +
                Fixed(p.error.peak, 1) + ", RMS " + Fixed(p.error.rms, 1) + " pulses\n";
    }
    return text;
}

std::string ScopeReadout::Cursors(std::optional<double> a, std::optional<double> b,
                                  const ScopeTraces& traces, const Letters& letters) {
    if (!a && !b) {
        return "";
    }
    std::string text = CursorTimes(a, b);
    // A cursor that is not set, or for which IndexAt finds no sample, has no index and its values
    // stay NaN below.
    const auto ia = a ? traces.IndexAt(*a) : std::nullopt;
    const auto ib = b ? traces.IndexAt(*b) : std::nullopt;
    const auto& list = traces.Traces();
    for (size_t t = 0; t < list.size(); ++t) {
        if (ChannelInfo(list[t].channel).digital) {
            continue;
        }
        const double va = ia ? traces.TrueValue(int(t), *ia) : NAN;
        const double vb = ib ? traces.TrueValue(int(t), *ib) : NAN;
        // A trace with no value at either cursor gets no line at all; with one value the other
        // side shows a dash.
        if (std::isnan(va) && std::isnan(vb)) {
            continue;
        }
        text += "  " + letters[size_t(list[t].axis)] + " " +
                std::string(ChannelInfo(list[t].channel).name) + ": " + IntOrDash(va);
        // The order is A, B, then B less A: 100 and 250 give "100 | 250 | 150". With only B set,
        // A's place still shows a dash, so B's value is always second.
        if (b) {
            text += " | " + IntOrDash(vb);
            if (a && !std::isnan(va) && !std::isnan(vb))
                text += " | " + Int(vb - va);
        }
        text += "\n";
    }
    return text;
}

// Like Cursors, but with the values as the view gives them and, when a reference is loaded, the
// reference and the difference beside each.
std::string ScopeReadout::Compared(std::optional<double> a, std::optional<double> b,
                                   const ScopeTraces& live, const ScopeView& view,
                                   const Letters& letters, const Letters& units) {
    if (!a && !b) {
        return "";
    }
    std::string text = CursorTimes(a, b);
    const std::optional<double> at[2] = {a, b};
    const char* names[2] = {"A", "B"};
    std::optional<size_t> index[2];
    for (int k = 0; k < 2; ++k) {
        index[k] = at[k] ? live.IndexAt(*at[k]) : std::nullopt;
    }
    const auto& list = live.Traces();
    for (size_t t = 0; t < list.size(); ++t) {
        const ScopeChannelInfo& info = ChannelInfo(list[t].channel);
        if (info.digital) {
            continue;
        }
        const std::string& unit = units[size_t(list[t].axis)];
        const auto show = [&](double v) {
            // Whole numbers when the axis has no unit name, three decimals when it has one.
            return std::isnan(v) ? std::string("-") : unit.empty() ? Int(v) : Fixed(v, 3);
        };
        double v[2] = {NAN, NAN}, r[2] = {NAN, NAN};
        for (int k = 0; k < 2; ++k) {
            if (index[k]) {
                // The view is asked by the trace's place in live.Traces(), so both must number the
                // traces alike.
                v[k] = view.Value(int(t), *index[k]);
            }
            // The reference is looked up by time and not by the live index, so it can have a value
            // where the live trace has none.
            if (at[k] && view.Reference() != nullptr) {
                r[k] = view.ReferenceAt(int(t), *at[k]);
            }
        }
        if (std::isnan(v[0]) && std::isnan(v[1]) && std::isnan(r[0]) && std::isnan(r[1])) {
            continue;
        }
        text += "  " + letters[size_t(list[t].axis)] + " " + std::string(info.name) +
                (unit.empty() ? "" : " (" + unit + ")") + ":";
        const char* separator = " ";
        for (int k = 0; k < 2; ++k) {
            if (!at[k]) {
                continue;
            }
            text += separator + std::string(names[k]) + " " + show(v[k]);
            if (view.Reference() != nullptr) {
                // NaN on either side makes the difference NaN, which `show` turns into a dash
                // without a further test.
                text += ", ref " + show(r[k]) + ", diff " + show(v[k] - r[k]);
            }
            // The first cursor shown follows a space and the second a bar; B alone therefore
            // starts without a bar.
            separator = " | ";
        }
        // Taken between the live values only; the reference has no part in it.
        if (a && b && !std::isnan(v[0]) && !std::isnan(v[1])) {
            text += " | B-A " + show(v[1] - v[0]);
        }
        text += "\n";
    }
    return text;
}

}  // namespace pavo
