/*
 * Collects what a run reports about its driver, modules and configuration, and works out the range
 * an axis may move in. The configuration is loaded once and then serves both purposes: its bytes
 * and document go into the report, and its axis settings go into Bounds together with the machine
 * profile. Lowest and Highest then reduce those bounds to one optional number per side.
 */
#include "commission/CommissionFacts.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "cli/InputFile.h"
#include "commission/DiskFile.h"
#include "core/MainDialog.h"
#include "core/Sha256.h"
#include "driver/MotionDriver.h"

namespace pavo {

namespace fs = std::filesystem;

CommissionFacts::Configuration CommissionFacts::Configuration::Load() {
    Configuration c;
    c.bytes = DiskFile::Read(kDefaultConfigPath);
    // With no file, both members stay empty and callers carry on without a configuration; a file
    // that is there but cannot be parsed throws instead.
    if (c.bytes) {
        c.document = ConfigDocument::FromBytes(*c.bytes, std::string(kDefaultConfigPath),
                                               ConfigDocument::Reading::AsLoaded);
    }
    return c;
}

Json CommissionFacts::Driver(const std::string& path) {
    std::error_code ec;
    // Symbolic links are followed first, because the version usually stands in the real file's
    // name and not in the link's. If that fails, the path is used as given.
    const fs::path real = fs::canonical(path, ec);
    Json facts = {{"file", ec ? path : real.string()}};
    std::ifstream in(ec ? fs::path(path) : real, std::ios::binary);
    Sha256 sha;
    char chunk[65536];
    // The last block is normally short, which makes read() report failure although bytes arrived;
    // the gcount() test still feeds them to the digest.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
        sha.Update(chunk, static_cast<std::size_t>(in.gcount()));
    facts["sha256"] = sha.FinishHex();
    const std::string name = (ec ? fs::path(path) : real).filename().string();
    // For "libfoo.so.1.2.0" the match is at 6, and skipping its four characters leaves "1.2.0".
    const auto so = name.find(".so.");
    facts["version"] = so != std::string::npos
                           ? name.substr(so + 4)
                           : "none given (the driver has no version entry; its file is named "
                             "by its SHA-256)";
    return facts;
}

Json CommissionFacts::Modules(MotionDriver& driver, int count) {
    Json modules = Json::array();
    for (int32_t i = 0; i < count; ++i) {
        kv4mx_cardinfo info{};
        // Stops at the first index the driver does not answer, so the list can be shorter than
        // `count`.
        if (driver.kv4mx_get_cardinfo(i, &info, 0) != 0)
            break;
        modules.push_back({{"slot", info.slot}, {"card_id", info.card_id}, {"axes", info.axes}});
    }
    return modules;
}

Json CommissionFacts::ConfigurationFacts(const Configuration& c, bool applied,
                                         const std::string& asDelivered) {
    Json j = {{"path", std::string(kDefaultConfigPath)}, {"present", c.bytes.has_value()}};
    if (c.document) {
        j["sha256"] = Sha256::Hex(*c.bytes);
        j["applied"] = applied;
        j["export"] = Json::parse(c.document->ToJson());
        j["noticed"] = c.document->notes;
    }
    if (!asDelivered.empty()) {
        const std::string delivered = InputFile::Read(asDelivered);
        const ConfigDocument d =
            ConfigDocument::FromBytes(delivered, asDelivered, ConfigDocument::Reading::AsLoaded);
        Json diff = {{"path", asDelivered}, {"sha256", Sha256::Hex(delivered)}};
        diff["differences"] =
            c.document ? ConfigDocument::Differences(d, *c.document)
                       : std::vector<std::string>{"no configuration file on the controller"};
        j["as_delivered"] = diff;
    }
    return j;
}

double CommissionFacts::CountsPerPulse(int32_t encoderMode) {
    switch (encoderMode) {
        case 0:
            return 4;
        case 1:
            return 2;
        default:
            return 1;
    }
}

AxisBounds CommissionFacts::Bounds(const AxisSettings* settings, const MachineProfile* profile,
                                   uint8_t slot, uint16_t axis) {
    AxisBounds b;
    if (profile != nullptr)
        b.profile = profile->For(slot, axis);
    if (settings != nullptr) {
        b.countsPerPulse = CountsPerPulse(settings->encoderMode);
    }
    // With the limits off, softMinus and softPlus stay empty, which differs from a limit at 0.
    if (settings != nullptr && settings->softLimitEnable == 1) {
        b.softMinus = settings->softLimitMinus;
        b.softPlus = settings->softLimitPlus;
        b.softOnEncoder = settings->softLimitSource != 0;
    }
    return b;
}

// With both values set the larger is taken: -5000 and -3000 give -3000. With one set it is that
// one, with none the result is empty.
std::optional<int64_t> CommissionFacts::Lowest(const AxisBounds& bounds) {
    std::optional<int64_t> lowest = bounds.profile.travelMin;
    if (bounds.softMinus)
        lowest = lowest ? std::max<int64_t>(*lowest, *bounds.softMinus) : *bounds.softMinus;
    return lowest;
}

std::optional<int64_t> CommissionFacts::Highest(const AxisBounds& bounds) {
    std::optional<int64_t> highest = bounds.profile.travelMax;
    if (bounds.softPlus)
        highest = highest ? std::min<int64_t>(*highest, *bounds.softPlus) : *bounds.softPlus;
    return highest;
}

}  // namespace pavo
