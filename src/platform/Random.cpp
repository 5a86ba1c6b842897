#include "platform/Random.h"

#include <cstdint>

namespace pf {

namespace {
// The classic C library's linear congruential generator, so generated pictures are the same
// on every run and on every machine.
uint32_t g_state = 1;
}  // namespace

void SRand(unsigned seed) {
    g_state = seed;
}

int Rand() {
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int>((g_state >> 16) & 0x7FFF);
}

}  // namespace pf
