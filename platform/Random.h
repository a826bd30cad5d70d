#pragma once

#include <cstdint>
#include <deque>
#include <random>

namespace platform {

// The game's random numbers: reseeded from the clock before every search.
// A counter enters every reseed, so reseeds within one clock tick still give
// new draws instead of restarting one sequence.
class Random {
public:
    void reseed(double secondsSinceMidnight);
    // The next fraction u, 0 <= u < 1.
    double next();

    // Tests: these fractions come first, in order, whatever the reseeds.
    void injectFractions(std::deque<double> fractions) { injected_ = std::move(fractions); }
    bool injectedLeft() const { return !injected_.empty(); }

private:
    std::mt19937_64 engine_{0x5eed};
    std::uint64_t reseeds_ = 0;
    std::deque<double> injected_;
};

} // namespace platform
