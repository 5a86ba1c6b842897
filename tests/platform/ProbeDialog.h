#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Dialog.h"

namespace pavo {

// A dialog that logs every notification ("click 1", "edit 10", "timer 2", "destroy") and
// lets a test hook into each one.
class ProbeDialog : public pf::Dialog {
public:
    explicit ProbeDialog(std::string_view json);

    std::vector<std::string> log;
    std::function<void(ProbeDialog&)> onInit;
    // Return true to skip the default handling (which ends the dialog for 1 and 2).
    std::function<bool(ProbeDialog&, int)> onClicked;
    std::function<void(ProbeDialog&, int)> onEdit;
    std::function<void(ProbeDialog&, int)> onTree;
    std::function<void(ProbeDialog&, uint32_t)> onTimer;
    std::function<void(ProbeDialog&)> onDestroy;

    // The log entries starting with `prefix`.
    std::vector<std::string> Entries(std::string_view prefix) const;

    using pf::Dialog::OnClicked;

protected:
    bool OnInitDialog() override;
    void OnClicked(int id) override;
    void OnEditChange(int id) override;
    void OnComboSelChange(int id) override;
    void OnTreeSelChanged(int id) override;
    void OnTimer(uint32_t timerId) override;
    void OnDestroy() override;
};

}  // namespace pavo
