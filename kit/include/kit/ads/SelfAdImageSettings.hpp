#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/Archive.hpp"
#include "engine/Picture.hpp"

namespace engine {
class Engine;
}

namespace morvask {

enum class Orientation : int {
    vertical = 0,
    horizontal = 1,
};

// A picture ready for the self-promotion window: its name for the renderer and its pixels.
struct AdSprite {
    std::string name;
    std::shared_ptr<const engine::Picture> picture;
};

// One promoted game of the self-promotion provider (scene data).
struct SelfAdImageSettings {
    static constexpr const char* IMAGE_VERTICAL = "vertical";
    static constexpr const char* IMAGE_HORIZONTAL = "horizontal";
    // Store page of a promoted game, followed by its identifier.
    static constexpr const char* kStorePageAddress =
        "https://play.google.com/store/apps/details?id=";

    std::string _gameFolderName;
    std::string _applicationIdentifier;
    std::string _marketGameName;
    std::string _marketGameId;

    // The resource "Morvask/FakeAd/<folder>/<vertical|horizontal>.png"; nothing when it is absent
    // or does not decode.
    std::optional<AdSprite> GetSprite(engine::Engine& engine, Orientation orientation) const;
    // Empty when there is no application identifier.
    std::string GetGameURL() const;

    void Serialize(engine::Archive& a);
};

}  // namespace morvask
