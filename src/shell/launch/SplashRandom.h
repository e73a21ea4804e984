#pragma once

#include <QtGlobal>

// The launch scene's only source of chance: a 64-bit linear congruential generator started from a
// fixed seed, so the scenery comes out the same at every launch on a given screen size.
class SplashRandom
{
public:
    explicit constexpr SplashRandom(quint64 seed) : m_state(seed) {}

    // Advances the state once and returns a value in [0, 1) made of 24 of its high bits.
    constexpr double next()
    {
        // Unsigned arithmetic wraps modulo 2^64, which is the generator's definition.
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return double((m_state >> 33) & 0xFFFFFFULL) / double(1 << 24);
    }

private:
    quint64 m_state;
};
