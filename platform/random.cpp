// The runtime's random generator: xoshiro256** seeded through splitmix64.

#include "platform/runtime.h"

#include <cstdint>
#include <ctime>

namespace {

struct Generator {
    uint64_t state[4];
};

// A fixed seed until Randomize, so that an unseeded run repeats its draws as the runtime's did.
constexpr uint64_t kDefaultSeed = 0x4D5552414C4F0104ULL;

uint64_t splitMix64(uint64_t& x)
{
    uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

Generator seeded(uint64_t seed)
{
    Generator g;
    for (uint64_t& word : g.state)
        word = splitMix64(seed);
    return g;
}

uint64_t rotateLeft(uint64_t x, int k)
{
    return (x << k) | (x >> (64 - k));
}

uint64_t next(Generator& g)
{
    uint64_t* s = g.state;
    const uint64_t result = rotateLeft(s[1] * 5, 7) * 9;
    const uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotateLeft(s[3], 45);
    return result;
}

uint64_t nanoseconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ULL + static_cast<uint64_t>(now.tv_nsec);
}

Generator generator = seeded(kDefaultSeed);
uint64_t randomizeCount = 0;

}  // namespace

// Seeds the generator from the nanosecond clocks; the call count keeps two seeds apart even
// where a coarse clock reads the same twice.
void Randomize()
{
    uint64_t mix = nanoseconds(CLOCK_REALTIME);
    const uint64_t a = splitMix64(mix);
    mix ^= nanoseconds(CLOCK_MONOTONIC);
    const uint64_t b = splitMix64(mix);
    mix ^= ++randomizeCount;
    generator = seeded(a ^ rotateLeft(b, 32) ^ splitMix64(mix));
}

// A draw uniform in [0, 1) with 53 random bits.
double Rnd()
{
    return static_cast<double>(next(generator) >> 11) * 0x1.0p-53;
}
