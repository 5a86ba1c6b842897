#pragma once

#include <string>

#include "platform/DeviceContext.h"

namespace pavo {

// The emergency-stop button of the Machine panel: a large red face with its caption, sunk and
// darker while the stop is engaged, so its state shows from across the room.
class EmergencyButton : public pf::OwnerDraw {
public:
    explicit EmergencyButton(std::string caption) : caption_(std::move(caption)) {}

    void SetEngaged(bool engaged) { engaged_ = engaged; }
    bool Engaged() const { return engaged_; }

    void DrawItem(pf::DC& dc, const pf::DrawItemState& state) override;

private:
    std::string caption_;
    bool engaged_ = false;
};

}  // namespace pavo
