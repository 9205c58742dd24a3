/*
 * Builds the picture and the store link for a self-promotion ad from the serialized settings. The
 * picture comes from the content folder by game folder name and orientation, and the link comes
 * from the application identifier; an empty setting gives no result.
 */
#include "kit/ads/SelfAdImageSettings.hpp"

#include "engine/Engine.hpp"

namespace morvask {

std::optional<AdSprite> SelfAdImageSettings::GetSprite(engine::Engine& engine,
                                                       Orientation orientation) const {
    if (_gameFolderName.empty()) return std::nullopt;
    // The name carries no extension: ".png" is added for loading only, while the returned sprite
    // keeps the bare name. Any orientation other than horizontal takes the vertical image.
    const std::string name =
        std::string("Morvask/FakeAd/") + _gameFolderName + "/" +
        (orientation == Orientation::horizontal ? IMAGE_HORIZONTAL : IMAGE_VERTICAL);
    // The resource loader refuses paths that leave the content folder.
    const auto bytes = engine.resources.LoadText(name + ".png");
    if (!bytes) return std::nullopt;
    auto picture = engine::DecodePicture(*bytes);
    if (!picture) return std::nullopt;
    return AdSprite{name, std::make_shared<const engine::Picture>(std::move(*picture))};
}

std::string SelfAdImageSettings::GetGameURL() const {
    if (_applicationIdentifier.empty()) return {};
    return kStorePageAddress + _applicationIdentifier;
}

void SelfAdImageSettings::Serialize(engine::Archive& a) {
    a("_gameFolderName", _gameFolderName);
    a("_applicationIdentifier", _applicationIdentifier);
    a("_marketGameName", _marketGameName);
    a("_marketGameId", _marketGameId);
}

}  // namespace morvask
