#pragma once

#include <cstdint>
#include <exception>
#include <new>

#include "sim/Results.h"

namespace sim {

// Writes one line on stderr: the entry that failed and why.
void ReportEscapedException(const char* entry, const char* what) noexcept;

// Runs one C entry of the library. An exception must not leave it (a C caller cannot catch
// one, and the process would abort): it is reported on stderr and the entry fails with
// ERROR_ROUTINE_FAIL_BASE.
template <class Entry>
int16_t Guarded(const char* entry, Entry&& run) noexcept {
    try {
        return run();
    } catch (const std::bad_alloc&) {
        ReportEscapedException(entry, "out of memory");
    } catch (const std::exception& e) {
        ReportEscapedException(entry, e.what());
    } catch (...) {
        ReportEscapedException(entry, "unknown exception");
    }
    return result::RoutineFail;
}

}  // namespace sim
