/*
 * Maps linear progress to eased progress with one closed formula per ease. Input is clamped first,
 * so both ends come out as exactly 0 and 1; in between, the Back eases leave that range.
 */
#include <cmath>
#include <numbers>

#include "engine/Tween.hpp"

namespace engine {

float ApplyEase(Ease ease, float xf) {
    // Written as a negated test so that NaN also returns 0.
    if (!(xf > 0)) return 0;
    if (xf >= 1) return 1;
    constexpr double pi = std::numbers::pi;
    // c3 - c1 is 1, which brings InBack to 1 at x = 1.
    constexpr double c1 = 1.70158, c2 = c1 * 1.525, c3 = c1 + 1;
    const double x = xf;
    double y = x;
    switch (ease) {
        case Ease::Linear:
            y = x;
            break;
        case Ease::InSine:
            y = 1 - std::cos(x * pi / 2);
            break;
        case Ease::OutSine:
            y = std::sin(x * pi / 2);
            break;
        case Ease::InOutSine:
            y = -(std::cos(pi * x) - 1) / 2;
            break;
        case Ease::InQuad:
            y = x * x;
            break;
        case Ease::OutQuad:
            y = 1 - (1 - x) * (1 - x);
            break;
        case Ease::InOutQuad:
            // Two mirrored halves that meet at 0.5: x = 0.25 gives 0.125 and x = 0.75 gives 0.875.
            y = x < 0.5 ? 2 * x * x : 1 - std::pow(-2 * x + 2, 2) / 2;
            break;
        case Ease::InCubic:
            y = x * x * x;
            break;
        case Ease::OutCubic:
            y = 1 - std::pow(1 - x, 3);
            break;
        case Ease::InOutCubic:
            y = x < 0.5 ? 4 * x * x * x : 1 - std::pow(-2 * x + 2, 3) / 2;
            break;
        case Ease::InBack:
            // Dips below zero first: x = 0.5 gives about -0.088.
            y = c3 * x * x * x - c1 * x * x;
            break;
        case Ease::OutBack:
            y = 1 + c3 * std::pow(x - 1, 3) + c1 * std::pow(x - 1, 2);
            break;
        case Ease::InOutBack:
            y = x < 0.5 ? (std::pow(2 * x, 2) * ((c2 + 1) * 2 * x - c2)) / 2
                        : (std::pow(2 * x - 2, 2) * ((c2 + 1) * (x * 2 - 2) + c2) + 2) / 2;
            break;
    }
    return float(y);
}

}  // namespace engine
