#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace pavo {

// What one axis of the machine is: a name, the unit a technician measures it in, how many
// pulses make one unit, and how far the machine can travel (in pulses of the command counter,
// from the position the counter reads 0 at).
struct AxisProfile {
    enum class Unit { Pulse, Millimetre, Degree };

    std::string name;
    Unit unit = Unit::Pulse;
    double pulsesPerUnit = 1.0;
    std::optional<int64_t> travelMin, travelMax;  // pulses; both or neither

    bool HasTravel() const { return travelMin && travelMax; }
    double ToUnits(double pulses) const { return pulses / pulsesPerUnit; }
    // "pulses", "mm", "deg"
    std::string_view UnitName() const;
    // "12.5 mm"; a pulse profile writes whole pulses.
    std::string Show(double pulses) const;

    static std::string_view UnitName(Unit unit);
    static std::optional<Unit> UnitFromName(std::string_view name);
    bool operator==(const AxisProfile&) const = default;
};

// The machine around the modules, one profile per axis, kept as a JSON file beside the
// configuration file on the controller's disk, never inside its 928 bytes (the controllers'
// own format has no room for it):
//
//   {"axes": [{"slot": 1, "axis": "X", "name": "table", "unit": "mm",
//              "pulses_per_unit": 1000, "travel": [-150, 150]}]}
//
// The travel is given in the axis's unit.
class MachineProfile {
public:
    static constexpr const char* kDefaultPath = "\\System_Disk\\TARSIL\\System\\KV4MX_Machine.json";

    // The profile of an axis (axisMask: one bit); a pulse profile without travel when the
    // machine has none for it.
    AxisProfile For(uint8_t slot, uint16_t axisMask) const;
    bool Has(uint8_t slot, uint16_t axisMask) const;
    void Set(uint8_t slot, uint16_t axisMask, const AxisProfile& profile);
    bool Empty() const { return axes_.empty(); }

    std::string ToJson() const;
    // Every fault raises FileFault with one line naming `name` and the place.
    static MachineProfile FromJson(std::string_view text, const std::string& name);

    // Reads `path` (a controller or host path); nothing when there is no file there, a
    // FileFault when there is one that cannot be read or used.
    static std::optional<MachineProfile> Load(std::string_view path = kDefaultPath);
    // Writes the whole file or nothing; false and `error` set on failure.
    bool Save(std::string& error, std::string_view path = kDefaultPath) const;

    bool operator==(const MachineProfile&) const = default;

private:
    std::map<std::pair<uint8_t, uint16_t>, AxisProfile> axes_;
};

}  // namespace pavo
