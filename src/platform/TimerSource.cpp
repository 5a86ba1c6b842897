/*
 * Holds the program-wide source pointer; Install replaces it without deleting the old one.
 */
#include "platform/TimerSource.h"

namespace pf {

namespace {
TimerSource* installed = nullptr;
}

TimerSource* TimerSource::Installed() {
    return installed;
}

void TimerSource::Install(TimerSource* source) {
    installed = source;
}

}  // namespace pf
