#pragma once

#include <memory>
#include <string>

#include "kit/SerializableDictionary.hpp"

namespace engine {
class Engine;
}

namespace morvask {

// Authored data: each store product's cost in US dollars.
// {"iapCostsFromMarketplace": [{"Key": "gems_pack_small", "Value": 0.99}, ...]}
class IapCosts {
  public:
    const SerializableDictionary<std::string, float>& IapCostsFromMarketplace() const {
        return iapCostsFromMarketplace;
    }

    // The asset at resource path `path`; null, with an error line, when it is missing or bad.
    static std::shared_ptr<const IapCosts> Load(engine::Engine& engine, const std::string& path);

    SerializableDictionary<std::string, float> iapCostsFromMarketplace;
};

}  // namespace morvask
