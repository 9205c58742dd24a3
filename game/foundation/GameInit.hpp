#pragma once

#include <memory>
#include <string>

#include "engine/Engine.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "foundation/Localization.hpp"

namespace game {

// The boot scene's controller: language, first-run defaults, mixer volumes, and the level load
// behind the progress bar.
class GameInit : public engine::Component {
  public:
    RR_COMPONENT(GameInit)
    void Init();
    void SetAudio();
    // The mixer's volumes from linear slider values; the settings window uses the same.
    static void SetMusicVolume(engine::Engine& e, float linear);
    static void SetEffectsVolume(engine::Engine& e, float linear);
    void Serialize(engine::Archive& a) override;

    // The scene the boot loads: "Level_{current_level}", or Level_0 when that scene is missing.
    static std::string LevelSceneToLoad();

  protected:
    void Start() override;

  private:
    engine::Routine LoaderScene();
    engine::Routine UpdateLoadDescription();
    std::string Caption(const std::string& loading, const std::string& dots) const;

    engine::Handle<engine::Text> _description;
    engine::Handle<engine::Slider> _slider;
    float _musicValue = 0;
    float _sfxValue = 0;
    std::unique_ptr<Localization> _localization;
    std::shared_ptr<engine::AsyncOperation> _load;
};

}  // namespace game
