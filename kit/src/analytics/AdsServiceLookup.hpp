#pragma once

#include <functional>

#include "engine/Event.hpp"

namespace engine {
class Engine;
}

namespace morvask {

class AdsService;

// The ads service among the loaded scenes, or null. Unlike AdsService::Instance() it neither
// registers nor initialises anything.
AdsService* FindAdsService(engine::Engine& engine);

// Runs `ready` now when an ads service exists, else once, when the engine's first ads service has
// initialised. Dropping the token cancels a wait.
[[nodiscard]] engine::Subscription WhenAdsService(engine::Engine& engine,
                                                  std::function<void(AdsService&)> ready);

}  // namespace morvask
