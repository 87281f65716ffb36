/*
 * Builds each fault test's generator from one seed, either QRVN_FAULT_SEED or a fresh random one,
 * and reports the seed.
 */
#include "tests/faults/fault_seed.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>

namespace qrvn::testing {

std::mt19937_64 SeededRandom() {
    const char* given = std::getenv("QRVN_FAULT_SEED");
    // std::stoull throws when the variable is not a number, which fails the test.
    const std::uint64_t seed = given != nullptr ? std::stoull(given) : std::random_device()();
    std::cout << "seed " << seed << " (QRVN_FAULT_SEED=" << seed << " repeats this run)" << std::endl;
    ::testing::Test::RecordProperty("seed", std::to_string(seed));
    return std::mt19937_64(seed);
}

int Between(std::mt19937_64& random, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
}

}  // namespace qrvn::testing
