#pragma once

#include <cstdint>

namespace engine {

// Seedable and identical on every platform (no std distributions).
class Random {
  public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    uint32_t NextU32();
    // Closed range [min, max].
    float Range(float min, float max);
    // Half-open range [min, max); returns min when max <= min.
    int Range(int min, int max);
    float Value() { return Range(0.0f, 1.0f); }

  private:
    uint64_t state_ = 0;
    uint64_t inc_ = 0;
};

}  // namespace engine
