/*
 * Connects the settings window's buttons and sliders to the audio volumes, the language, outside
 * links and the engine's time settings. A slider move is heard at once but stored only by
 * SaveSettings, which OnClose calls, while the speed and battery toggles are stored and applied at
 * each tap. Start fills the sliders from the store and then pushes their values to the audio, so
 * the order of its calls matters.
 */
#include "meta/SettingsCanvas.hpp"

#include <cstdio>

#include "engine/Engine.hpp"
#include "engine/Localization.hpp"
#include "foundation/AnimationWindow.hpp"
#include "foundation/AudioManager.hpp"
#include "foundation/GameInit.hpp"
#include "foundation/Localization.hpp"
#include "foundation/Saves.hpp"
#include "meta/MetaUi.hpp"

namespace game {

void SettingsCanvas::Serialize(engine::Archive& a) {
    a("_musicSlider", _musicSlider);
    a("_sfxSlider", _sfxSlider);
    a("_alert", _alert);
    a("_animationWindow", _animationWindow);
    a("_languageIcon", _languageIcon);
    a("_rusIcon", _rusIcon);
    a("_enIcon", _enIcon);
    a("_supportEmail", _supportEmail);
    a("_storePageUrl", _storePageUrl);
    a("_privacyUrl", _privacyUrl);
    a("_openButton", _openButton);
    a("_closeButton", _closeButton);
    a("_languageButton", _languageButton);
    a("_privacyButton", _privacyButton);
    a("_emailButton", _emailButton);
    a("_otherGameButton", _otherGameButton);
    a("_speedButton", _speedButton);
    a("_batteryButton", _batteryButton);
    a("_speedLabel", _speedLabel);
    a("_batteryLabel", _batteryLabel);
}

void SettingsCanvas::Awake() {
    meta_ui::Bind(_subscriptions, _openButton, [this] { OnOpen(); });
    meta_ui::Bind(_subscriptions, _closeButton, [this] { OnClose(); });
    meta_ui::Bind(_subscriptions, _languageButton, [this] { SetNewLanguage(); });
    meta_ui::Bind(_subscriptions, _privacyButton, [this] { OpenUrl(_privacyUrl); });
    meta_ui::Bind(_subscriptions, _emailButton, [this] { OpenEmail(); });
    meta_ui::Bind(_subscriptions, _otherGameButton, [this] { OpenOtherGame(); });
    // The click sound is played here and not in the toggle method, so a change of speed made from
    // code stays silent. The battery button below works the same way.
    meta_ui::Bind(_subscriptions, _speedButton, [this] {
        meta_ui::Click();
        ToggleGameSpeed();
    });
    meta_ui::Bind(_subscriptions, _batteryButton, [this] {
        meta_ui::Click();
        ToggleBatterySaver();
    });
    if (engine::Slider* s = _musicSlider.Get())
        _subscriptions.push_back(
            s->onValueChanged.Subscribe([this](float) { MusicValueChanged(); }));
    if (engine::Slider* s = _sfxSlider.Get())
        _subscriptions.push_back(s->onValueChanged.Subscribe([this](float) { SfxValueChanged(); }));
    // The toggle labels are translated texts written from code, so they have to be written again
    // when the language changes.
    _subscriptions.push_back(engine().Module<engine::Localization>().languageChanged.Subscribe(
        [this] { UpdateToggleLabels(); }));
}

void SettingsCanvas::Start() {
    _localization = std::make_unique<Localization>();
    // Must come before the two volume calls below: they read the sliders, which until now hold the
    // values they were loaded with, not the stored ones.
    UpdateAlert();
    UpdateLanguageIcon();
    MusicValueChanged();
    SfxValueChanged();
    // The stored choices hold from the level's start (nothing is written here).
    Apply();
}

// The loading between levels runs at 1x.
void SettingsCanvas::OnDestroy() {
    // Only the engine's speed is reset. The stored choice stays, and the next Start applies it
    // again.
    engine().time.speed = 1;
}

void SettingsCanvas::OnOpen() {
    if (AudioManager* audio = AudioManager::Get()) audio->PlayClickSettings();
    meta_ui::ShowWindow(_alert.Get(), _animationWindow.Get());
    UpdateAlert();
}

void SettingsCanvas::OnClose() {
    meta_ui::Click();
    SaveSettings();
    meta_ui::HideWindow(_alert.Get());
}

void SettingsCanvas::SaveSettings() {
    Saves& saves = Saves::Get();
    // Groups the two volume writes into one transaction of the store.
    auto batch = saves.Batch();
    if (_musicSlider) saves.AddFloat("sound_value", _musicSlider->value());
    if (_sfxSlider) saves.AddFloat("sfx_value", _sfxSlider->value());
}

void SettingsCanvas::UpdateAlert() {
    Saves& saves = Saves::Get();
    // Without the notification the refill does not run the volume handlers subscribed in Awake; a
    // caller that wants the sound to follow calls them itself, as Start does.
    if (_musicSlider) _musicSlider->SetValueWithoutNotify(saves.GetFloat("sound_value"));
    if (_sfxSlider) _sfxSlider->SetValueWithoutNotify(saves.GetFloat("sfx_value"));
    UpdateToggleLabels();
}

void SettingsCanvas::MusicValueChanged() {
    if (_musicSlider) GameInit::SetMusicVolume(engine(), _musicSlider->value());
}

void SettingsCanvas::SfxValueChanged() {
    if (_sfxSlider) GameInit::SetEffectsVolume(engine(), _sfxSlider->value());
}

void SettingsCanvas::OpenUrl(const std::string& url) {
    meta_ui::Click();
    // An empty address still gives the click but opens nothing.
    if (url.empty()) return;
    engine().application.OpenURL(url);
}

void SettingsCanvas::OpenEmail() {
    meta_ui::Click();
    engine().application.OpenURL("mailto:" + _supportEmail +
                                 "?subject=" + MyEscapeURL(SupportSubject));
}

void SettingsCanvas::OpenOtherGame() {
    OpenUrl(_storePageUrl);
}

void SettingsCanvas::UpdateLanguageIcon() {
    if (!_languageIcon || !_localization) return;
    const std::string language = _localization->GetCurrentLanguage();
    // Any other language leaves the icon as it is.
    if (language == "Russian") _languageIcon->sprite = _rusIcon;
    if (language == "English") _languageIcon->sprite = _enIcon;
}

void SettingsCanvas::SetNewLanguage() {
    meta_ui::Click();
    if (!_localization) return;
    const std::string language = _localization->GetCurrentLanguage();
    // The button swaps two languages. With any other current one the method returns before the
    // icon update and the event, so listeners hear only of real switches.
    if (language == "Russian")
        _localization->SetNewLanguage("English");
    else if (language == "English")
        _localization->SetNewLanguage("Russian");
    else
        return;
    UpdateLanguageIcon();
    LanguageChanged.Raise();
}

// Form encoding (letters, digits and "-_.*" stay; a space is "+"), then "+" as "%20".
std::string SettingsCanvas::MyEscapeURL(const std::string& url) {
    // Two passes: "a b+c" becomes "a+b%2Bc" and then "a%20b%2Bc". A literal plus is already "%2B"
    // after the first pass, so a "+" met in the second can only stand for a space.
    std::string out;
    // The unsigned type matters for non-ASCII bytes: 0xD0 prints as "%D0", while a negative char
    // would widen to a longer hex number and be cut to the buffer.
    for (unsigned char c : url) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '*';
        if (plain) {
            out += char(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            // Exactly enough for the percent sign, two hex digits and the closing zero.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    std::string replaced;
    for (char c : out) replaced += c == '+' ? std::string("%20") : std::string(1, c);
    return replaced;
}

int SettingsCanvas::GameSpeed() const {
    // A stored value other than 2 reads as 1, so callers never see a third speed.
    return Saves::Get().GetInt(SpeedKey) == 2 ? 2 : 1;
}

void SettingsCanvas::SetGameSpeed(int speed) {
    // The same rule on writing: a call with 3 stores 1.
    Saves::Get().AddInt(SpeedKey, speed == 2 ? 2 : 1);
    Apply();
}

bool SettingsCanvas::BatterySaver() const {
    return Saves::Get().GetBool(BatterySaverKey);
}

void SettingsCanvas::SetBatterySaver(bool on) {
    Saves::Get().AddBool(BatterySaverKey, on);
    Apply();
}

void SettingsCanvas::Apply() {
    // Works from the store and not from arguments, so the setters must write their value before
    // calling Apply.
    engine().time.speed = GameSpeed();
    engine().time.targetFrameRate = BatterySaver() ? 30 : 60;
    UpdateToggleLabels();
}

void SettingsCanvas::UpdateToggleLabels() {
    if (_speedLabel) _speedLabel->text = meta_ui::Text(GameSpeed() == 2 ? "speed_2x" : "speed_1x");
    if (_batteryLabel) _batteryLabel->text = meta_ui::Text(BatterySaver() ? "on" : "off");
}

}  // namespace game
