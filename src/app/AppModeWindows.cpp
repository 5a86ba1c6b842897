#include "app/AppModeWindows.h"

#include "basic/BasicOpDialog.h"
#include "config/ConfigDialog.h"
#include "interp/InterpDialog.h"

namespace pavo {
namespace {

// The two windows that work on one axis hand back both the module and the axis.
template <typename Window>
int RunAxisWindow(uint32_t& slot, uint32_t& axis) {
    Window window(slot, axis);
    const int result = window.DoModal();
    slot = window.m_ActiveSlotNo;
    axis = window.m_ActiveAxis;
    return result;
}

}  // namespace

int AppModeWindows::RunConfig(uint32_t& slot, uint32_t& axis) {
    return RunAxisWindow<ConfigDialog>(slot, axis);
}

int AppModeWindows::RunBasicOp(uint32_t& slot, uint32_t& axis) {
    return RunAxisWindow<BasicOpDialog>(slot, axis);
}

int AppModeWindows::RunInterp(uint32_t& slot) {
    InterpDialog window(slot);
    const int result = window.DoModal();
    slot = window.m_ActiveSlotNo;
    return result;
}

}  // namespace pavo
