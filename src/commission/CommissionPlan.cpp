/*
 * Reads a commissioning plan from JSON text and writes one back. Top-level values are taken with
 * their defaults, and each entry of the sequence list is handed to SequenceSpec along with its
 * place, such as "sequences[0]", for error messages.
 */
#include "commission/CommissionPlan.h"

#include <filesystem>

namespace pavo {

CommissionPlan CommissionPlan::FromJson(std::string_view text, const std::string& name) {
    const Json doc = JsonFields::Parse(text, name);
    JsonFields f(doc, name, "");
    CommissionPlan plan;
    plan.technician = f.Text("technician", "");
    plan.remarks = f.Text("remarks", "");
    plan.asDelivered = f.Text("as_delivered", "");
    // A plan named "jobs/run.json" with "../delivered.bin" gives "delivered.bin", whatever folder
    // the program was started in.
    if (!plan.asDelivered.empty() && std::filesystem::path(plan.asDelivered).is_relative())
        plan.asDelivered = (std::filesystem::path(name).parent_path() / plan.asDelivered)
                               .lexically_normal()
                               .string();
    plan.applyConfiguration = f.Flag("apply_configuration", true);
    plan.servoOn = f.Flag("servo_on", false);
    // The one member without a default. The checks run in this order because each relies on the
    // one before: Fail leaves by exception, so the pointer is valid and a list afterwards.
    const Json* sequences = f.Member("sequences");
    if (sequences == nullptr)
        f.Fail("sequences", "missing");
    if (!sequences->is_array())
        f.Fail("sequences", "not a list");
    if (sequences->empty())
        f.Fail("sequences", "empty: a plan runs at least one sequence");
    for (std::size_t i = 0; i < sequences->size(); ++i) {
        plan.sequences.push_back(
            SequenceSpec::FromJson((*sequences)[i], name, "sequences[" + std::to_string(i) + "]"));
    }
    f.Done();
    return plan;
}

Json CommissionPlan::ToJson() const {
    Json sequences = Json::array();
    // The local list hides the member of the same name, hence `this->`.
    for (const SequenceSpec& s : this->sequences)
        sequences.push_back(s.ToJson());
    return {{"technician", technician},    {"remarks", remarks},
            {"as_delivered", asDelivered}, {"apply_configuration", applyConfiguration},
            {"servo_on", servoOn},         {"sequences", sequences}};
}

}  // namespace pavo
