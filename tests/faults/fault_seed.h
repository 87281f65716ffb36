#pragma once
// The random choices of a fault test (delays, damaged bytes, edits) come from one seed,
// printed with the test's output so that a failing run can be repeated exactly: set
// QRVN_FAULT_SEED to the printed number.

#include <random>

namespace qrvn::testing {

// A generator seeded from QRVN_FAULT_SEED when it is set, otherwise at random. Prints
// the seed and records it as the test's property "seed".
std::mt19937_64 SeededRandom();

// A whole number from low to high, both included.
int Between(std::mt19937_64& random, int low, int high);

}  // namespace qrvn::testing
