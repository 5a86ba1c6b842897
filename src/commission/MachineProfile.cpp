/*
 * Keeps axis profiles in a map keyed by slot and axis mask and converts them to and from JSON.
 * Load reads the bytes with DiskFile and hands them to FromJson, which checks each entry through
 * its own JsonFields before Set stores it; Save writes what ToJson builds. Travel is held in whole
 * pulses but written in the axis's unit, so both directions go through pulsesPerUnit, which must
 * not be zero.
 */
#include "commission/MachineProfile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "commission/DiskFile.h"
#include "commission/JsonFields.h"
#include "core/AxisNames.h"
#include "platform/WholeFileWriter.h"

namespace pavo {
namespace {

// Far beyond any machine, well inside the command counter's reach.
constexpr double kLargestTravelPulses = 2147483647.0;

}  // namespace

std::string_view AxisProfile::UnitName(Unit unit) {
    switch (unit) {
        case Unit::Millimetre:
            return "mm";
        case Unit::Degree:
            return "deg";
        case Unit::Pulse:
            break;
    }
    return "pulses";
}

std::string_view AxisProfile::UnitName() const {
    return UnitName(unit);
}

// Searches by way of UnitName, so writing and reading share one set of names.
std::optional<AxisProfile::Unit> AxisProfile::UnitFromName(std::string_view name) {
    for (const Unit u : {Unit::Pulse, Unit::Millimetre, Unit::Degree}) {
        if (UnitName(u) == name)
            return u;
    }
    return std::nullopt;
}

std::string AxisProfile::Show(double pulses) const {
    char text[64];
    if (unit == Unit::Pulse || pulsesPerUnit == 1.0) {
        std::snprintf(text, sizeof text, "%.0f %s", pulses, std::string(UnitName()).c_str());
    } else {
        // As many decimals as one pulse needs to show, at most six.
        const int decimals =
            std::clamp(static_cast<int>(std::ceil(std::log10(pulsesPerUnit))), 0, 6);
        // With 1000 pulses per mm, log10 gives 3 decimals and 12500 pulses show as "12.500 mm";
        // below one pulse per unit the logarithm is negative or zero and clamps to 0 decimals.
        std::snprintf(text, sizeof text, "%.*f %s", decimals, ToUnits(pulses),
                      std::string(UnitName()).c_str());
    }
    return text;
}

AxisProfile MachineProfile::For(uint8_t slot, uint16_t axisMask) const {
    // An unknown axis gets a default profile by value, so changing the result leaves the map
    // alone; Has tells the two cases apart.
    const auto it = axes_.find({slot, axisMask});
    return it == axes_.end() ? AxisProfile{} : it->second;
}

bool MachineProfile::Has(uint8_t slot, uint16_t axisMask) const {
    return axes_.count({slot, axisMask}) != 0;
}

void MachineProfile::Set(uint8_t slot, uint16_t axisMask, const AxisProfile& profile) {
    axes_[{slot, axisMask}] = profile;
}

std::string MachineProfile::ToJson() const {
    Json axes = Json::array();
    // The map sorts by slot, then axis mask, so equal profiles give the same text whatever order
    // they were set in.
    for (const auto& [key, p] : axes_) {
        Json axis = {
            {"slot", key.first},
            {"axis", std::string(1, AxisNames::Letter(AxisNames::IndexOfMask(key.second)))},
            {"name", p.name},
            {"unit", p.UnitName()},
            {"pulses_per_unit", p.pulsesPerUnit}};
        if (p.HasTravel()) {
            axis["travel"] = {p.ToUnits(static_cast<double>(*p.travelMin)),
                              p.ToUnits(static_cast<double>(*p.travelMax))};
        }
        axes.push_back(std::move(axis));
    }
    return Json{{"axes", axes}}.dump(2) + "\n";
}

MachineProfile MachineProfile::FromJson(std::string_view text, const std::string& name) {
    const Json doc = JsonFields::Parse(text, name);
    JsonFields top(doc, name, "");
    const Json* axes = top.Member("axes");
    // Done() comes before the check of axes, so a misspelt "axis" is reported as an unknown key
    // rather than as missing axes.
    top.Done();
    if (axes == nullptr || !axes->is_array())
        top.Fail("axes", axes == nullptr ? "missing" : "not a list");
    MachineProfile profile;
    for (std::size_t i = 0; i < axes->size(); ++i) {
        const std::string place = "axes[" + std::to_string(i) + "]";
        JsonFields f((*axes)[i], name, place);
        const auto slot = static_cast<uint8_t>(f.Integer("slot", 0, 7));
        const std::string letter = f.Choice("axis", {"X", "Y", "Z", "U"});
        const auto mask = static_cast<uint16_t>(AxisNames::MaskOfLetter(letter[0]));
        AxisProfile p;
        p.name = f.Text("name", "");
        // Choice lets through just the three names UnitFromName knows, so the optional is filled
        // when it is dereferenced.
        p.unit = *AxisProfile::UnitFromName(f.Choice("unit", {"pulses", "mm", "deg"}, "pulses"));
        p.pulsesPerUnit = f.Number("pulses_per_unit", 1e-6, 1e9, 1.0);
        if (p.unit == AxisProfile::Unit::Pulse && p.pulsesPerUnit != 1.0)
            f.Fail("pulses_per_unit", "a profile in pulses has 1 pulse per unit");
        if (const Json* travel = f.Member("travel")) {
            if (!travel->is_array() || travel->size() != 2 || !(*travel)[0].is_number() ||
                !(*travel)[1].is_number()) {
                f.Fail("travel", "not a pair of numbers [min, max]");
            }
            const double lo = (*travel)[0].get<double>() * p.pulsesPerUnit;
            const double hi = (*travel)[1].get<double>() * p.pulsesPerUnit;
            if (!(lo < hi))
                f.Fail("travel", "the minimum is not below the maximum");
            // Checked in pulses, after the conversion: 3000000 mm at 1000 pulses per mm is
            // 3000000000, past 2147483647.
            if (std::fabs(lo) > kLargestTravelPulses || std::fabs(hi) > kLargestTravelPulses)
                f.Fail("travel", "beyond the command counter's range");
            // Rounded inwards: the travel never grows by a part of a pulse.
            p.travelMin = static_cast<int64_t>(std::ceil(lo - 1e-9));
            // The 1e-9 makes up for floating-point error: 0.29 at 100 pulses per unit multiplies
            // to 28.999999999999996, which a bare floor would cut to 28 instead of 29.
            p.travelMax = static_cast<int64_t>(std::floor(hi + 1e-9));
        }
        f.Done();
        // Set would silently replace the earlier entry, so a repeated slot and axis has to be
        // caught first.
        if (profile.Has(slot, mask))
            throw FileFault(name + ": " + place + ": slot " + std::to_string(slot) + " axis " +
                            letter + " is listed twice");
        profile.Set(slot, mask, p);
    }
    return profile;
}

std::optional<MachineProfile> MachineProfile::Load(std::string_view path) {
    const auto bytes = DiskFile::Read(path);
    if (!bytes)
        return std::nullopt;
    return FromJson(*bytes, std::string(path));
}

bool MachineProfile::Save(std::string& error, std::string_view path) const {
    return pf::WholeFileWriter::WriteWhole(path, ToJson(), error);
}

}  // namespace pavo
