#include "engine/Random.hpp"

namespace engine {

// PCG32: small, fast and the same sequence everywhere.
void Random::Seed(uint64_t seed) {
    state_ = 0;
    inc_ = (seed << 1u) | 1u;
    NextU32();
    state_ += 0x853c49e6748fea9bULL ^ seed;
    NextU32();
}

uint32_t Random::NextU32() {
    const uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    const auto xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
    const auto rot = uint32_t(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
}

float Random::Range(float min, float max) {
    // 24 bits over [0, 2^24] inclusive so both ends can come up.
    const uint32_t r = NextU32() % ((1u << 24) + 1);
    if (r == (1u << 24)) return max;
    const float t = float(r) / float(1u << 24);
    return min + (max - min) * t;
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    const uint64_t span = uint64_t(int64_t(max) - int64_t(min));
    return int(int64_t(min) + int64_t(NextU32() % span));
}

}  // namespace engine
