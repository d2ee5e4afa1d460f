#pragma once
// The process's shuffle generator: a 55-entry subtractive lagged table over 32-bit words (both
// indices advance modulo 55; the entry at the first becomes the difference of the two), fixed
// seed, so a process's shuffles repeat from run to run and machine to machine.

#include <cstdint>

// The next difference modulo bound (bound above 0).
std::uint32_t subtractiveRandom(std::uint32_t bound);
