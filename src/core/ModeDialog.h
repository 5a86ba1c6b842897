#pragma once

#include <cstdint>
#include <string_view>

#include "core/CardRecord.h"
#include "platform/Dialog.h"
#include "platform/StatusBar.h"

namespace pavo {

class MainDialog;
class MotionDriver;

// What the three mode windows share: the selected slot, the last driver result, the
// three-pane status bar and the way results are reported in it.
class ModeDialog : public pf::Dialog {
public:
    ModeDialog(int templateId, uint32_t slot);

    uint32_t m_ActiveSlotNo;
    int16_t m_LastResult = 0;
    pf::StatusBar m_StatusBar;

    // Shows the result of a call made for the whole program while this window is in front (the
    // stop of every axis) as the window's own results are shown; m_LastResult is left alone.
    // False when the window has no status bar to show it in.
    bool ShowOutsideResult(int16_t result, std::string_view operationName);

protected:
    // The start window, or nullptr when there is none (card table calls are then skipped).
    MainDialog* Main() const;
    MotionDriver& Driver() const;
    // The slots the card table holds a module for, bit 1 << slot each (none without a start
    // window): the modules the window's tree may list.
    uint8_t TableSlots() const;
    // Module argument of every driver call: the low 8 bits of the slot.
    uint8_t Module() const { return static_cast<uint8_t>(m_ActiveSlotNo & 0xFF); }

    // Creates the status bar: the result pane, the operation pane (the controller's 90 and 180
    // pixels, scaled to our dialog font) and the rest of the width, each " ".
    void CreateStatusBar();
    void ClearStatusPanes();
    // Reports m_LastResult with the operation's name ("kv4mx_get_speed()").
    void ShowResult(std::string_view operationName);
    void ShowDriveFinish(uint16_t finishStatus);
    // Stores `result` in m_LastResult and reports it when it is not 0; returns it.
    int16_t Report(int16_t result, std::string_view operationName);
    // The Basic Operation window shows -261 with its long text.
    virtual bool UsesBasicOpTexts() const { return false; }
};

}  // namespace pavo
