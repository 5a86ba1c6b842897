/*
 * Pins down the texts for driver result codes and drive finish status words. Samples fix names at
 * the edges of the gaps, a count over a whole range catches names added or lost between the
 * samples, and a comparison ties the basic operation texts to the general ones. Numbers without a
 * text give an empty string.
 */
#include "core/ErrorText.h"

#include <gtest/gtest.h>

#include <string>

namespace pavo {
namespace {

TEST(ErrorText, CodeNames) {
    struct Case {
        int code;
        std::string name;
    };
    // The axis errors count down from -300 by axis bits, X 1, Y 2, Z 4 and U 8: -310 is 2 + 8,
    // hence YU, and -313 is 1 + 4 + 8, hence XZU.
    const Case cases[] = {
        {0, "SUCCESS_NO_ERROR"},
        {-100, "ERROR_ROUTINE_FAIL_BASE"},
        {-112, "ERROR_IN3_SET"},
        {-113, ""},
        {-130, ""},
        {-161, "ERROR_DAXIL_OUTPUT"},
        {-162, ""},
        {-199, ""},
        {-202, "ERROR_INVALID_SCANNED_INDEX"},
        {-228, "ERROR_INVALID_BLOCK_OPEARTION_MODE"},
        {-238, ""},
        {-259, ""},
        {-260, ""},
        {-261, "ERROR_INVALID_MPG_SPEED"},
        {-262, ""},
        {-300, ""},
        {-301, "ERROR_OCCURS_IN_AXIS_X"},
        {-302, "ERROR_OCCURS_IN_AXIS_Y"},
        {-303, "ERROR_OCCURS_IN_AXIS_XY"},
        {-310, "ERROR_OCCURS_IN_AXIS_YU"},
        {-313, "ERROR_OCCURS_IN_AXIS_XZU"},
        {-315, "ERROR_OCCURS_IN_AXIS_XYZU"},
        {-316, "ERROR_NO_CARD_FOUND"},
        {-322, "ERROR_INT_EVENT_DETTACH"},
        {-341, "ERROR_CONFLICT_WITH_INTERPOLATION_MOVE"},
        {-342, ""},
        {-360, "ERROR_AXES_MOVE_CHECK"},
        {-361, "ERROR_IOCTL_FAILED"},
        {-379, ""},
        {-380, "ERROR_UNSUPPORTED_FUNCTION"},
        {-381, ""},
        {-32768, ""},
        {1, ""},
        {32767, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorText::Name(c.code), c.name) << c.code;
}

TEST(ErrorText, NamesExactly164Codes) {
    int named = 0;
    // A name outside this range would not be counted, so widen it if codes are added beyond either
    // end.
    for (int code = -400; code <= 10; ++code) {
        if (!ErrorText::Name(code).empty())
            ++named;
    }
    EXPECT_EQ(named, 164);
}

TEST(ErrorText, BasicOperationTextsDifferOnlyForMpgSpeed) {
    EXPECT_EQ(ErrorText::BasicOpName(-261),
              "ERROR_INVALID_MPG_SPEED (Speed >= 2*(MaxFrq.*PulseRatio)");
    for (int code = -381; code <= 1; ++code) {
        if (code == -261)
            continue;
        EXPECT_EQ(ErrorText::BasicOpName(code), ErrorText::Name(code)) << code;
    }
}

TEST(ErrorText, DriveFinishTakesTheFirstListedBit) {
    struct Case {
        uint16_t status;
        std::string text;
    };
    // With several listed bits set, the lowest decides: 0x3000 holds 0x1000 and 0x2000 and gives
    // the positive limit, while 0x1004 gives the stop command although 0x1000 is set too.
    const Case cases[] = {
        {0x0000, ""},
        {0x0010, ""},
        {0x0f78, ""},  // no listed bit among these
        {0x0001, "DRIVE_FINISH_WITH_SW_LIMIT_POSITIVE"},
        {0x0002, "DRIVE_FINISH_WITH_SW_LIMIT_NEGATIVE"},
        {0x1004, "DRIVE_FINISH_WITH_STOP_COMMAND"},
        {0x0080, "DRIVE_FINISH_OUTPUT_FIXED_PULSE"},
        {0x1080, "DRIVE_FINISH_OUTPUT_FIXED_PULSE"},
        {0x3000, "DRIVE_FINISH_WITH_LIMIT_POSITIVE"},
        {0x2000, "DRIVE_FINISH_WITH_LIMIT_NEGATIVE"},
        {0xC000, "DRIVE_FINISH_WITH_ALARM"},
        {0x8000, "DRIVE_FINISH_WITH_EMG"},
        {0xFFFF, "DRIVE_FINISH_WITH_SW_LIMIT_POSITIVE"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorText::DriveFinishText(c.status), c.text) << std::hex << c.status;
    }
}

}  // namespace
}  // namespace pavo
