/*
 * Runs the boot scene: prepares the language, starts the level load and its caption, then applies
 * the stored volumes. LoaderScene and UpdateLoadDescription run side by side and meet at the
 * slider, which the first advances and the second reads as a percentage. The loaded level is held
 * back until the bar is nearly full.
 */
#include "foundation/GameInit.hpp"

#include <cmath>

#include "engine/Localization.hpp"
#include "engine/audio/AudioModule.hpp"
#include "foundation/Saves.hpp"

namespace game {

void GameInit::Serialize(engine::Archive& a) {
    a("_description", _description);
    a("_slider", _slider);
    a("_musicValue", _musicValue);
    a("_sfxValue", _sfxValue);
    // The mixer is set at start; a damaged one fails the boot scene's load instead.
    if (a.Loading()) engine().Module<engine::AudioModule>().Preload();
}

void GameInit::Start() {
    _localization = std::make_unique<Localization>();
    // Comes before Init because the caption routine fetches its "loading" text once and would not
    // pick up a later change.
    _localization->TranslateProject();
    Init();
    Saves& saves = Saves::Get();
    // On the first run both volumes are stored as 1 before they are read below; the flag keeps
    // later runs from overwriting the player's settings.
    if (!saves.GetBool("first_open_game")) {
        auto batch = saves.Batch();
        saves.AddBool("first_open_game", true);
        saves.AddFloat("sound_value", 1.0f);
        saves.AddFloat("sfx_value", 1.0f);
    }
    _musicValue = saves.GetFloat("sound_value");
    _sfxValue = saves.GetFloat("sfx_value");
    SetAudio();
}

void GameInit::Init() {
    StartCoroutine(LoaderScene());
    StartCoroutine(UpdateLoadDescription());
}

void GameInit::SetAudio() {
    SetMusicVolume(engine(), _musicValue);
    SetEffectsVolume(engine(), _sfxValue);
}

// A volume of 0 maps to the mixer's floor, not to log10(0).
void GameInit::SetMusicVolume(engine::Engine& e, float linear) {
    e.Module<engine::AudioModule>().mixer().SetFloat("MusicParam",
                                                     engine::VolumeToDecibels(linear));
}

void GameInit::SetEffectsVolume(engine::Engine& e, float linear) {
    auto& mixer = e.Module<engine::AudioModule>().mixer();
    const float effects = engine::VolumeToDecibels(linear);
    // One effects setting drives three mixer parameters, so they stay at the same level.
    mixer.SetFloat("UIParam", effects);
    mixer.SetFloat("UnitsParam", effects);
    mixer.SetFloat("VFXParam", effects);
}

std::string GameInit::LevelSceneToLoad() {
    const int level = Saves::Get().GetInt("current_level");
    const std::string name = "Level_" + std::to_string(level);
    if (engine::Engine::Current().scenes.HasScene(name)) return name;
    engine::Debug::LogError("The stored level " + std::to_string(level) + " has no scene \"" +
                            name + "\"; starting Level_0 instead.");
    return "Level_0";
}

engine::Routine GameInit::LoaderScene() {
    if (_slider) _slider->SetValue(0);
    _load = engine().scenes.LoadSceneAsync(LevelSceneToLoad());
    // Set right after the load is requested, so the level cannot take over before the bar has
    // filled.
    _load->allowSceneActivation = false;
    for (;;) {
        if (_slider) {
            // A progress of 0.9 counts as a full bar, so 0.45 asks for half.
            const float target = engine::Mathf::Clamp01(_load->progress() / 0.9f);
            const float bar = _slider->value();
            // The bar closes about 1/60 of its gap per frame at 60 frames per second. Even with
            // the load finished at once, going from 0 to 0.999 takes about seven seconds, which
            // sets a minimum length for the boot screen.
            _slider->SetValue(bar +
                              (target - bar) * engine::Mathf::Clamp01(engine().time.deltaTime));
        }
        co_await engine::WaitFrame();
        // The easing only approaches 1, hence the threshold instead of a test for equality.
        // Without a slider the level may activate after a single frame.
        if (!_slider || _slider->value() >= 0.999f) {
            if (_slider) _slider->SetValue(1);
            _load->allowSceneActivation = true;
        }
    }
}

std::string GameInit::Caption(const std::string& loading, const std::string& dots) const {
    const float bar = _slider ? _slider->value() : 0;
    // Rounds up, so a bar of 0.991 already reads 100% while the level is still held back.
    const int percent = int(std::ceil(bar * 100));
    return loading + dots + " " + std::to_string(percent) + "%";
}

// Cycles through zero to three dots, one step every 0.3 s. The percentage is refreshed only at
// these steps, so it can lag slightly behind the bar.
engine::Routine GameInit::UpdateLoadDescription() {
    const std::string loading = engine().Module<engine::Localization>().Get("loading");
    for (;;) {
        std::string dots;
        if (_description) _description->text = Caption(loading, dots);
        co_await engine::WaitForSeconds(0.3);
        for (int i = 0; i < 3; ++i) {
            dots += ".";
            if (_description) _description->text = Caption(loading, dots);
            co_await engine::WaitForSeconds(0.3);
        }
    }
}

}  // namespace game
