#pragma once

#include <array>
#include <functional>
#include <string>

#include "platform/Geometry.h"
#include "platform/ToolWindow.h"
#include "scope/TraceChoice.h"

namespace pavo {

// The scope's channel list, beside it: per followed axis a column with a check box for the
// whole axis, and per channel a check box, a swatch of the trace's colour and, for the analogue
// channels, the scale and offset it is drawn with. Every change is the scope's at once.
class ScopeChannels : public pf::ToolWindow {
public:
    static constexpr int kTemplate = 171;
    // Axis a's column: IDC_AXIS + kColumn * a, then one of the offsets below plus the channel
    // (the scale and offset edits only for the analogue channels, 0 to 4).
    enum Id {
        IDC_AXIS = 1400,
        IDC_AUTO_SCALE = 1496,
        IDC_RESET = 1497,
        IDC_CLOSE = 1498,
    };
    static constexpr int kColumn = 32, kShown = 1, kSwatch = 11, kScale = 21, kOffset = 26;
    static constexpr int kAnalogue = 5;  // command, encoder, following error, speed, acceleration

    static int ShownId(int axis, ScopeChannel c) {
        return IDC_AXIS + kColumn * axis + kShown + int(c);
    }
    static int SwatchId(int axis, ScopeChannel c) {
        return IDC_AXIS + kColumn * axis + kSwatch + int(c);
    }
    static int ScaleId(int axis, ScopeChannel c) {
        return IDC_AXIS + kColumn * axis + kScale + int(c);
    }
    static int OffsetId(int axis, ScopeChannel c) {
        return IDC_AXIS + kColumn * axis + kOffset + int(c);
    }

    // Edits `choice`, which outlives the window; `onChanged` runs after each change.
    explicit ScopeChannels(TraceChoice& choice);

    // The axes followed (their letters; an empty letter for a column not in use) and the
    // colour each is drawn in. Open or closed.
    void SetAxes(const std::array<std::string, kScopeAxes>& letters,
                 const std::array<pf::Color, kScopeAxes>& colors);

    std::function<void()> onChanged;

protected:
    bool OnInitDialog() override;
    void OnClicked(int id) override;
    void OnEditChange(int id) override;

private:
    void ShowChoice();
    void UpdateEnabled();
    void Changed();
    // The edit `id` of axis `axis`, channel `c`, read into `value` within ± `bound`.
    void TakeNumber(int id, double& value, double bound);

    TraceChoice& choice_;
    std::array<std::string, kScopeAxes> letters_;
    std::array<pf::Color, kScopeAxes> colors_{};
    bool showing_ = false;  // writing the edits: not the user's typing
};

}  // namespace pavo
