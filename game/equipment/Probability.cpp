/*
 * Draws a key from a weighted list: one pass sums the weights, a second subtracts them from a
 * scaled random number until it drops below zero. The random source is kept apart from the walk,
 * so KeyAt gives repeatable results for a chosen number.
 */
#include "equipment/Probability.hpp"

#include <string>

#include "engine/Archive.hpp"
#include "engine/Debug.hpp"
#include "engine/Random.hpp"

namespace game {

namespace {
std::string Shortest(float v) {
    return engine::Json(engine::ShortestDouble(v)).dump();
}
}  // namespace

int Probability::GetRandomKeyFromProbabilityMap(const ProbabilityMap* probabilities,
                                                engine::Random& random) {
    if (!probabilities) return -1;
    return KeyAt(probabilities, random.Value());
}

int Probability::KeyAt(const ProbabilityMap* probabilities, float u) {
    if (!probabilities) return -1;
    float total = 0;
    for (const auto& [key, w] : *probabilities) {
        if (w == -1) continue;
        engine::Debug::Log("Total Prob = " + Shortest(total) + " prob+= " + Shortest(w));
        total = total + w;
    }
    // Weights 2, -1 and 3 with u = 0.5 give total 5 and r = 2.5; the first key leaves 0.5, the
    // second is skipped, the third reaches -2.5 and is returned.
    float r = u * total;
    for (const auto& [key, w] : *probabilities) {
        if (w == -1) continue;
        r = r - w;
        engine::Debug::Log("result - value = " + Shortest(r) + " value = " + Shortest(w));
        // Strictly below zero, so a key of weight 0 is not picked here even when u is 0.
        if (r < 0) {
            engine::Debug::Log("result <= 0, key = " + std::to_string(key));
            return key;
        }
    }
    return probabilities->empty() ? -1 : probabilities->front().first;
}

}  // namespace game
