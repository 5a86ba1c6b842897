#include "scope/ScopeReadout.h"

#include <cmath>
#include <cstdio>

namespace pavo {

namespace {

std::string Fixed(double v, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// A number as the windows show counters: signed decimal.
std::string Int(double v) {
    return Fixed(v, 0);
}

std::string IntOrDash(double v) {
    return std::isnan(v) ? std::string("-") : Int(v);
}

std::string SecondsOrDash(const std::optional<double>& s) {
    return s ? Fixed(*s, 3) + " s" : std::string("-");
}

std::string Settled(const Settling& s, int32_t band) {
    if (!s.valid) {
        return "  settling: the command did not end in the capture\n";
    }
    std::string text = "  settling, band \u00b1" + std::to_string(band) + " pulses:\n";
    text += "    to INP: " + SecondsOrDash(s.inpS) + "\n";
    text += "    into the band: " + SecondsOrDash(s.bandS) + "\n";
    text += "    overshoot: " +
            (s.overshoot ? std::to_string(*s.overshoot) + " pulses" : std::string("-")) + "\n";
    if (s.cruisePeakError && s.cruiseRmsError) {
        text += "    cruise following error: peak " + std::to_string(*s.cruisePeakError) +
                ", RMS " + Fixed(*s.cruiseRmsError, 1) + " pulses\n";
    } else {
        text += "    cruise following error: -\n";
    }
    return text;
}

}  // namespace

std::string ScopeReadout::Mode(bool capture, uint32_t spanS, CaptureTrigger::State state,
                               bool startLost) {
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
        case CaptureTrigger::State::Idle:
            break;
    }
    return "";
}

std::string ScopeReadout::Measurements(
    const std::array<MoveMeasurements, kScopeAxes>& measured, const Letters& letters,
    const std::array<std::optional<Settling>, kScopeAxes>& settled, int32_t band) {
    std::string text;
    for (size_t i = 0; i < kScopeAxes; ++i) {
        const MoveMeasurements& m = measured[i];
        if (!m.valid) {
            continue;
        }
        text += "\n" + letters[i] + "\n";
        text += "  duration: " + Fixed(m.durationS, 3) + " s\n";
        text += "  peak speed: " + Int(m.peakSpeed) + " PPS\n";
        text += "  peak acceleration: " + Int(m.peakAcceleration) + " PPS/s\n";
        text += "  peak deceleration: " + Int(m.peakDeceleration) + " PPS/s\n";
        if (m.hasFinal) {
            text += "  final command: " + Int(m.finalCommand) + "\n";
            text += "  final encoder: " + Int(m.finalEncoder) + "\n";
        }
        text += "  largest following error: " +
                (m.hasFollowingError ? Int(m.largestFollowingError) : "servo off") + "\n";
        text += "  finish: " + (m.finishReason.empty() ? "-" : m.finishReason) + "\n";
        if (settled[i]) {
            text += Settled(*settled[i], band);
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
    std::string text = "\nCursors";
    if (a)
        text += "  A " + Fixed(*a, 3) + " s";
    if (b)
        text += "  B " + Fixed(*b, 3) + " s";
    if (a && b)
        text += "  B-A " + Fixed(*b - *a, 3) + " s";
    text += "\n";
    const auto ia = a ? traces.IndexAt(*a) : std::nullopt;
    const auto ib = b ? traces.IndexAt(*b) : std::nullopt;
    const auto& list = traces.Traces();
    for (size_t t = 0; t < list.size(); ++t) {
        if (ChannelInfo(list[t].channel).digital) {
            continue;
        }
        const double va = ia ? traces.TrueValue(int(t), *ia) : NAN;
        const double vb = ib ? traces.TrueValue(int(t), *ib) : NAN;
        if (std::isnan(va) && std::isnan(vb)) {
            continue;
        }
        text += "  " + letters[size_t(list[t].axis)] + " " +
                std::string(ChannelInfo(list[t].channel).name) + ": " + IntOrDash(va);
        if (b) {
            text += " | " + IntOrDash(vb);
            if (a && !std::isnan(va) && !std::isnan(vb))
                text += " | " + Int(vb - va);
        }
        text += "\n";
    }
    return text;
}

}  // namespace pavo
