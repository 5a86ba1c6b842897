// Every caption and label of every window fits its control at the screen's scale (the test
// runs again at 1.5 and 2, see tests/CMakeLists.txt).
#include <gtest/gtest.h>

#include "EveryWindow.h"
#include "platform/testing/TextFitProbe.h"

namespace pavo {
namespace {

TEST(TextFit, EveryCaptionAndLabelFitsItsControl) {
    int windows = 0;
    VisitEveryWindow([&](pf::Dialog& d, const std::string& name) {
        ++windows;
        for (const pf::TextOverflow& o : pf::TextFitProbe::Check(d)) {
            ADD_FAILURE() << name << ": control " << o.id << " \"" << o.text << "\": " << o.how;
        }
    });
    EXPECT_EQ(windows, 9);
}

}  // namespace
}  // namespace pavo
