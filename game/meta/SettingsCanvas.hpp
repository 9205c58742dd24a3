#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Component.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "foundation/AnimationWindow.hpp"
#include "foundation/Localization.hpp"

namespace game {

// The settings window: music and effects volumes (saved when it closes), the language, the
// privacy page, the support mail and the store page, the battle's speed (1x or 2x) and the
// battery saver (30 frames a second).
class SettingsCanvas : public engine::Component {
  public:
    RR_COMPONENT(SettingsCanvas)
    static constexpr const char* SpeedKey = "game_speed";
    static constexpr const char* BatterySaverKey = "battery_saver";
    static constexpr const char* SupportSubject = "Support Rampart Riot";

    engine::Event<> LanguageChanged;

    void OnOpen();
    void OnClose();
    void SaveSettings();
    void UpdateAlert();
    void MusicValueChanged();
    void SfxValueChanged();
    void OpenUrl(const std::string& url);
    void OpenEmail();
    void OpenOtherGame();
    void SetNewLanguage();
    void UpdateLanguageIcon();
    static std::string MyEscapeURL(const std::string& url);

    // 1 or 2; stored, and the battle runs at it from now on.
    void SetGameSpeed(int speed);
    void ToggleGameSpeed() { SetGameSpeed(GameSpeed() == 2 ? 1 : 2); }
    int GameSpeed() const;
    void SetBatterySaver(bool on);
    void ToggleBatterySaver() { SetBatterySaver(!BatterySaver()); }
    bool BatterySaver() const;

    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    void UpdateToggleLabels();
    // The stored speed and frame rate to the engine.
    void Apply();

    engine::Handle<engine::Slider> _musicSlider, _sfxSlider;
    engine::Handle<engine::GameObject> _alert;
    engine::Handle<AnimationWindow> _animationWindow;
    engine::Handle<engine::Image> _languageIcon;
    std::string _rusIcon, _enIcon;
    std::string _supportEmail, _storePageUrl, _privacyUrl;
    engine::Handle<engine::Button> _openButton, _closeButton, _languageButton, _privacyButton,
        _emailButton, _otherGameButton, _speedButton, _batteryButton;
    engine::Handle<engine::Text> _speedLabel, _batteryLabel;
    std::unique_ptr<Localization> _localization;
    std::vector<engine::Subscription> _subscriptions;
};

}  // namespace game
