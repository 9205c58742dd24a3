#pragma once

#include <functional>

#include "engine/GameObject.hpp"

namespace game {

// One order of the commander: walk to the marker, run the callback on arrival, stay `time` s.
struct BuildingTarget {
    using Callback = std::function<void()>;
    engine::Handle<engine::GameObject> transform;
    float time = 0;
    Callback callback;  // may be empty
    // The purchase serial of an order restored at load (0 for an order of this session); restored
    // orders keep their purchase order.
    int order = 0;
};

}  // namespace game
