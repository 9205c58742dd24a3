#pragma once

#include <utility>
#include <vector>

namespace engine {
class Random;
}

namespace game {

// Keys with weights, in insertion order.
using ProbabilityMap = std::vector<std::pair<int, float>>;

class Probability {
  public:
    // A key drawn with chance weight / total; weights of exactly -1 take no part. Null map: -1.
    // When the walk never falls below 0 (a random number of exactly 1, or a total of 0) the first
    // key is returned, or -1 for an empty map. Each step is written to the development log.
    static int GetRandomKeyFromProbabilityMap(const ProbabilityMap* probabilities,
                                              engine::Random& random);
    // The same walk for a given uniform number `u` in [0, 1].
    static int KeyAt(const ProbabilityMap* probabilities, float u);
};

}  // namespace game
