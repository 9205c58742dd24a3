/*
 * Finds the ads service now, or waits for its initialisation event and hands it over once.
 */
#include "AdsServiceLookup.hpp"

#include <memory>

#include "engine/Engine.hpp"
#include "kit/ads/AdsService.hpp"

namespace morvask {

AdsService* FindAdsService(engine::Engine& engine) {
    return engine.FindObjectOfType<AdsService>(true);
}

engine::Subscription WhenAdsService(engine::Engine& engine,
                                    std::function<void(AdsService&)> ready) {
    if (AdsService* ads = FindAdsService(engine)) {
        ready(*ads);
        return {};
    }
    // Held by pointer so that copies of the handler share one flag. It is set before the call, so
    // an event raised inside `ready` cannot run it again.
    auto done = std::make_shared<bool>(false);
    engine::Engine* e = &engine;
    return AdsService::OnInitialized(engine).Subscribe([e, done, ready = std::move(ready)] {
        if (*done) return;
        if (AdsService* ads = FindAdsService(*e)) {
            *done = true;
            ready(*ads);
        }
    });
}

}  // namespace morvask
