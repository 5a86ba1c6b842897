#pragma once

namespace pf {

// The C library's pseudo-random generator of the controller: values 0..32767, the classic
// sequence, seed 1 at start, so generated pictures are the same on every run.
void SRand(unsigned seed);
int Rand();

}  // namespace pf
