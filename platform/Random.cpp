/*
 * Serves injected fractions first, then draws from an engine seeded with the clock's bits and a
 * reseed counter.
 */
#include "platform/Random.h"

#include <bit>

namespace platform {

void Random::reseed(double secondsSinceMidnight)
{
    const auto clockBits = std::bit_cast<std::uint64_t>(secondsSinceMidnight);
    // Braces evaluate left to right, so both counter halves come from the incremented value.
    std::seed_seq seq{static_cast<std::uint32_t>(clockBits), static_cast<std::uint32_t>(clockBits >> 32),
                      static_cast<std::uint32_t>(++reseeds_), static_cast<std::uint32_t>(reseeds_ >> 32)};
    engine_.seed(seq);
}

double Random::next()
{
    if (!injected_.empty()) {
        const double u = injected_.front();
        injected_.pop_front();
        return u;
    }
    return std::generate_canonical<double, 53>(engine_);
}

} // namespace platform
