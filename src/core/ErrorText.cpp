#include "core/ErrorText.h"

#include <array>
#include <cstdio>
#include <string>

#include "core/AxisNames.h"
#include "kv4mx/kv4mx.h"
#include "platform/StatusBar.h"

namespace pavo {
namespace {

// The table index is the code minus this value, so -380 maps to 0 and 0 maps to 380.
constexpr int kLowestCode = -380;
// Counts both ends of the range, hence 380 + 1. It must change together with kLowestCode.
constexpr int kCodeCount = 381;  // -380..0

// `code` must lie in -380..0, because the table's constructor uses it as an index without checking
// it.
struct NamedCode {
    int code;
    std::string_view name;
};

// Named codes other than the per-axis ones (-301..-315).
constexpr NamedCode kNamedCodes[] = {
    {0, "SUCCESS_NO_ERROR"},
    {-100, "ERROR_ROUTINE_FAIL_BASE"},
    {-101, "ERROR_GET_CARD_ID"},
    {-102, "ERROR_DEVICE_OPEN"},
    {-103, "ERROR_DEVICE_CLOSE"},
    {-104, "ERROR_CARD_RESET"},
    {-105, "ERROR_RANGE_CHANGE"},
    {-106, "ERROR_PULSE_MODE_SET"},
    {-107, "ERROR_ENCODER_MODE_SET"},
    {-108, "ERROR_LIMIT_SENSOR_SET"},
    {-109, "ERROR_INP_SIGNAL_SET"},
    {-110, "ERROR_ALARM_SIGNAL_SET"},
    {-111, "ERROR_SERVO_ON_SET"},
    {-112, "ERROR_IN3_SET"},
    {-114, "ERROR_FILTER_SET"},
    {-115, "ERROR_SW_LIMIT_SET"},
    {-116, "ERROR_HOME_CFG_SET"},
    {-117, "ERROR_HOME_LIMIT_SET"},
    {-118, "ERROR_START_HOME"},
    {-119, "ERROR_DI_STATUS_GET"},
    {-120, "ERROR_ERROR_STATUS_GET"},
    {-121, "ERROR_CMD_COUNTER_SET"},
    {-122, "ERROR_CMD_COUNTER_GET"},
    {-123, "ERROR_POS_COUNTER_SET"},
    {-124, "ERROR_POS_COUNTER_GET"},
    {-125, "ERROR_MOTION_DONE_GET"},
    {-126, "ERROR_SPEED_GET"},
    {-127, "ERROR_ACCELERATION_GET"},
    {-128, "ERROR_LATCH_GET"},
    {-129, "ERROR_MOTION_STOP_SET"},
    {-131, "ERROR_DRIVE_START"},
    {-132, "ERROR_DRIVE_HOLD"},
    {-133, "ERROR_VRING_SET"},
    {-134, "ERROR_MPG_SET"},
    {-135, "ERROR_CMPTRIG_SET"},
    {-136, "ERROR_SYNCH_SET"},
    {-137, "ERROR_INT_FACTOR_SET"},
    {-138, "ERROR_INT_STATUS_GET"},
    {-139, "ERROR_CONTI_MOVE_START"},
    {-140, "ERROR_CONST_MOVE_START"},
    {-141, "ERROR_T_MOVE_START"},
    {-142, "ERROR_S_MOVE_START"},
    {-143, "ERROR_T_LINE2_START"},
    {-144, "ERROR_T_LINE3_START"},
    {-145, "ERROR_S_LINE2_START"},
    {-146, "ERROR_S_LINE3_START"},
    {-147, "ERROR_T_ARC2_START"},
    {-148, "ERROR_CONTI_INTERP_SET"},
    {-149, "ERROR_CONTI_INTERP_CLEAR"},
    {-150, "ERROR_CONTI_INTERP_NEXT_READY"},
    {-151, "ERROR_CONTI_INTERP_LINE2_MOVE"},
    {-152, "ERROR_CONTI_INTERP_LINE3_MOVE"},
    {-153, "ERROR_CONTI_INTERP_ARC2_MOVE"},
    {-154, "ERROR_T_DRIVING_SPEED_CHANGE"},
    {-155, "ERROR_T_AVOID_TRIANGLE_SET"},
    {-156, "ERROR_OUTPUT_PULSE_CHANGE"},
    {-157, "ERROR_OUT1_GET"},
    {-158, "ERROR_DAXIL_DI_MODULE_GET"},
    {-159, "ERROR_DAXIL_FREQUENCY_SET"},
    {-160, "ERROR_DAXIL_INPUT"},
    {-161, "ERROR_DAXIL_OUTPUT"},
    {-200, "ERROR_INVALID_PARAMETER_BASE"},
    {-201, "ERROR_INVALID_CARD_ID"},
    {-202, "ERROR_INVALID_SCANNED_INDEX"},
    {-203, "ERROR_CARD_ID_DUPLICATED"},
    {-204, "ERROR_INVALID_RANGE"},
    {-205, "ERROR_INVALID_PULSE_MODE"},
    {-206, "ERROR_INVALID_PULSE_LEVEL"},
    {-207, "ERROR_INVALID_PULSE_DIRECTION"},
    {-208, "ERROR_INVALID_ENCODER_MODE"},
    {-209, "ERROR_INVALID_LIMIT_LOGIC"},
    {-210, "ERROR_INVALID_STOP_MODE"},
    {-211, "ERROR_INVALID_INP_ENABLE"},
    {-212, "ERROR_INVALID_INP_LOGIC_LEVEL"},
    {-213, "ERROR_INVALID_ALARM_ENABLE"},
    {-214, "ERROR_INVALID_ALARM_LOGIC_LEVEL"},
    {-215, "ERROR_INVALID_SERVO_SETTING"},
    {-216, "ERROR_INVALID_IN3_ENABLE"},
    {-217, "ERROR_INVALID_IN3_LOGIC_LEVEL"},
    {-218, "ERROR_INVALID_FILTER_ENABLE"},
    {-219, "ERROR_INVALID_FILTER_CONFIGURATION"},
    {-220, "ERROR_INVALID_FILTER_DELAY_TIME"},
    {-221, "ERROR_INVALID_SOFTWARE_LIMIT_ENABLE"},
    {-222, "ERROR_INVALID_SOFTWARE_LIMIT_COMPARATOR_SOURCE"},
    {-223, "ERROR_INVALID_MOVE_DIRECTION"},
    {-224, "ERROR_INVALID_HOME_LOGIC_LEVEL"},
    {-225, "ERROR_INVALID_NEAR_HOME_LOGIC_LEVEL"},
    {-226, "ERROR_INVALID_INDEX_LOGIC_LEVEL"},
    {-227, "ERROR_INVALID_AUTO_HOME_STEP"},
    {-228, "ERROR_INVALID_BLOCK_OPEARTION_MODE"},
    {-229, "ERROR_INVALID_AVOID_TRIANGLE_CONFIG"},
    {-230, "ERROR_INVALID_MPG_EXP_CONFIG"},
    {-231, "ERROR_INVALID_NHOME_SEARCH_SPEED"},
    {-232, "ERROR_INVALID_HOME_SEARCH_SPEED"},
    {-233, "ERROR_INVALID_ACCELERATION"},
    {-234, "ERROR_INVALID_DECELERATION"},
    {-235, "ERROR_INVALID_JERK"},
    {-236, "ERROR_INVALID_DECELERATION_RATE"},
    {-237, "ERROR_INVALID_RING_COUNTER"},
    {-239, "ERROR_INVALID_AXIS"},
    {-240, "ERROR_INVALID_CONST_PITCH"},
    {-241, "ERROR_INVALID_OFFSET_BUFFER"},
    {-242, "ERROR_INVALID_OFFSET_LEN"},
    {-243, "ERROR_INVALID_OFFSET_DATA"},
    {-244, "ERROR_INVALID_START_SPEED"},
    {-245, "ERROR_INVALID_DRIVING_SPEED"},
    {-246, "ERROR_INVALID_MANUAL_DECELERATION_POINT"},
    {-247, "ERROR_START_SPEED_EXCEED_DRIVING_SPEED"},
    {-248, "ERROR_MULTI_AXES_ASSIGNED"},
    {-249, "ERROR_NO_VALID_AXIS_ASSIGNED"},
    {-250, "ERROR_INVALID_INTERPOLATION_SLAVE_AXES"},
    {-251, "ERROR_INTERPOLATION_SLAVE_AXES_DUPLICATED"},
    {-252, "ERROR_INVALID_SYNCHRONOUS_AXES"},
    {-253, "ERROR_INVALID_INTERPOLATION_ARC_DIRECTION"},
    {-254, "ERROR_INVALID_CONTINUE_INTERPOLATION_MOTION"},
    {-255, "ERROR_INVALID_DAXIL_PERIODIC_ENABLE"},
    {-256, "ERROR_INVALID_DAXIL_PERIODIC_FACTOR"},
    {-257, "ERROR_INVALID_DAXIL_SA_GROUP_ADDRESS"},
    {-258, "ERROR_INVALID_DAXIL_RA_GROUP_ADDRESS"},
    {-261, "ERROR_INVALID_MPG_SPEED"},
    {-316, "ERROR_NO_CARD_FOUND"},
    {-317, "ERROR_MEMORY_MAP"},
    {-318, "ERROR_MEMORY_UNMAP"},
    {-319, "ERROR_ACCESS_VIOLATION_DATA_COPY"},
    {-320, "ERROR_VARIABLE_PITCH_SET"},
    {-321, "ERROR_INT_EVENT_ATTACH"},
    {-322, "ERROR_INT_EVENT_DETTACH"},
    {-323, "ERROR_INT_EVENT_CREATE"},
    {-324, "ERROR_CONFIG_IS_NEEDED"},
    {-325, "ERROR_MOTION_NOT_COMPLETE"},
    {-326, "ERROR_CONFLICT_WITH_SOFTLIMIT"},
    {-327, "ERROR_CONFLICT_WITH_CMPTRIG"},
    {-328, "ERROR_CONFLICT_WITH_VRING"},
    {-329, "ERROR_CONFLICT_WITH_SYNCH_ACTION"},
    {-330, "ERROR_ARC_DECELERATION_POINT_CALCULATE"},
    {-331, "ERROR_REASSIGN_SYNCH_MODE_COMMAND"},
    {-332, "ERROR_OVERLAP_EVENT_CREATE"},
    {-333, "ERROR_INTERPOLATION_NOT_COMPLETE"},
    {-334, "ERROR_CONTI_INTERP_INTERRUPTED"},
    {-335, "ERROR_CONTI_INTERP_INCORRECT_CONFIG"},
    {-336, "ERROR_CONTI_INTERP_NEXT_NOT_READY"},
    {-337, "ERROR_SPEED_CHANGE_FAIL_IN_ACC_DEC"},
    {-338, "ERROR_INVALID_OPERATION_IN_S_CURVE"},
    {-339, "ERROR_NOT_CONSTANT_SPEED_IN_T_MOVE"},
    {-340, "ERROR_MOTION_IS_COMPLETED"},
    {-341, "ERROR_CONFLICT_WITH_INTERPOLATION_MOVE"},
    {-360, "ERROR_AXES_MOVE_CHECK"},
    {-361, "ERROR_IOCTL_FAILED"},
    {-380, "ERROR_UNSUPPORTED_FUNCTION"},
};

// Dense table over -380..0 (index = code + 380); empty where a code has no name.
class CodeNames {
public:
    CodeNames() {
        for (const auto& c : kNamedCodes)
            names_[c.code - kLowestCode] = std::string(c.name);
        // -300 - m names the axes of mask m, in the order X, Y, Z, U.
        for (int m = 1; m <= 15; ++m) {
            names_[-300 - m - kLowestCode] = "ERROR_OCCURS_IN_AXIS_" + AxisNames::LettersOf(m);
        }
    }
    std::string_view Get(int code) const {
        if (code < kLowestCode || code > 0)
            return {};
        return names_[code - kLowestCode];
    }

private:
    // Owns its strings because the axis names are assembled at run time. Get hands out views into
    // them, so they must not change once the constructor is done.
    std::array<std::string, kCodeCount> names_;
};

// The local static is built once, on the first call, and the language makes that safe across
// threads. It lives until the program exits, which keeps the views returned by Name valid for the
// whole run.
const CodeNames& Names() {
    static const CodeNames names;
    return names;
}

struct FinishBit {
    uint16_t bit;
    std::string_view text;
};

constexpr FinishBit kFinishBits[] = {
    {KV4MX_FINISH_SOFT_LIMIT_PLUS, "DRIVE_FINISH_WITH_SW_LIMIT_POSITIVE"},
    {KV4MX_FINISH_SOFT_LIMIT_MINUS, "DRIVE_FINISH_WITH_SW_LIMIT_NEGATIVE"},
    {KV4MX_FINISH_STOP_COMMAND, "DRIVE_FINISH_WITH_STOP_COMMAND"},
    {KV4MX_FINISH_FIXED_PULSE, "DRIVE_FINISH_OUTPUT_FIXED_PULSE"},
    {KV4MX_FINISH_LIMIT_PLUS, "DRIVE_FINISH_WITH_LIMIT_POSITIVE"},
    {KV4MX_FINISH_LIMIT_MINUS, "DRIVE_FINISH_WITH_LIMIT_NEGATIVE"},
    {KV4MX_FINISH_ALARM, "DRIVE_FINISH_WITH_ALARM"},
    {KV4MX_FINISH_EMERGENCY, "DRIVE_FINISH_WITH_EMG"},
};

// The table also holds the short name for this code, which Name still returns; only BasicOpName
// swaps in the long text.
constexpr int kMpgSpeedCode = -261;
// The Basic Operation window's own text for -261, parentheses as it shows them.
constexpr std::string_view kMpgSpeedLongText =
    "ERROR_INVALID_MPG_SPEED (Speed >= 2*(MaxFrq.*PulseRatio)";

}  // namespace

std::string_view ErrorText::Name(int code) {
    return Names().Get(code);
}

// Differs from Name for a single code; the rest pass through, so an unnamed code is empty here as
// well.
std::string_view ErrorText::BasicOpName(int code) {
    if (code == kMpgSpeedCode)
        return kMpgSpeedLongText;
    return Name(code);
}

// Reports one reason even when several bits are set. Bits outside the table are ignored, so 0x0008
// alone gives an empty text.
std::string_view ErrorText::DriveFinishText(uint16_t finishStatus) {
    for (const auto& f : kFinishBits) {
        if (finishStatus & f.bit)
            return f.text;
    }
    return {};
}

// Writes all three panes on every call, success included, so nothing from an earlier result stays
// beside the new one. Code 0 shows SUCCESS_NO_ERROR, and a code without a name puts an empty text
// in pane 2.
void ErrorText::ShowResult(pf::StatusBar& bar, int16_t lastResult, std::string_view operation,
                           bool basicOpTexts) {
    // The longest text is the 12-character prefix plus "-32768", which makes 19 bytes with the
    // terminator, so 32 leaves room to spare.
    char code[32];
    std::snprintf(code, sizeof code, "Error Code: %d", static_cast<int>(lastResult));
    bar.SetPaneText(0, code);
    bar.SetPaneText(1, operation);
    bar.SetPaneText(2, basicOpTexts ? BasicOpName(lastResult) : Name(lastResult));
}

void ErrorText::ShowDriveFinish(pf::StatusBar& bar, uint16_t finishStatus) {
    const std::string_view text = DriveFinishText(finishStatus);
    // Returning before the first pane is written keeps the earlier message whole when there is no
    // finish reason to show, for example with a status of 0.
    if (text.empty())
        return;
    // The code pane is fixed at 0 because finishStatus is a set of bits and not a result code; the
    // reason appears only in pane 2.
    bar.SetPaneText(0, "Error Code: 0");
    bar.SetPaneText(1, "kv4mx_motion_done()");
    bar.SetPaneText(2, text);
}

}  // namespace pavo
