/*
 * Shows one self-promotion picture and makes the viewer wait before closing it. ShowFakeAd fills
 * the window and starts a countdown, Update runs it down and swaps the timer text for the close
 * button, and a press on that button reaches HideFakeAd. Closing goes through the provider when
 * one is set, because it holds the sound and time settings to put back.
 */
#include "kit/ads/FakeAdWindow.hpp"

#include <cmath>

#include "engine/Engine.hpp"
#include "kit/ads/MorvaskAdsProvider.hpp"

namespace morvask {

namespace {

void SetObjectActive(engine::Component* component, bool active) {
    if (component) component->gameObject().SetActive(active);
}

// Whole seconds left, cut: 6 seconds of block show 5, 4, 3, 2, 1, 0.
std::string SecondsText(float left) {
    // Stepping just below a whole value makes 6.0 read 5, while 5.4 still reads 5.
    return std::to_string(int(std::nextafter(left, 0.0f)));
}

}  // namespace

void FakeAdWindow::Awake() {
    Bind();
}

// Runs from Awake and again on ShowFakeAd; the Active checks keep a button from being subscribed
// twice.
void FakeAdWindow::Bind() {
    if (!closeClicked.Active())
        if (engine::Button* close = _closeAdButton.Get())
            closeClicked = close->onClick.Subscribe([this] { HideFakeAd(); });
    if (!imageClicked.Active())
        if (engine::Button* picture = _adImageButton.Get())
            imageClicked = picture->onClick.Subscribe([this] { GoToUrl(); });
}

void FakeAdWindow::ShowFakeAd(const AdSprite& picture, const std::string& url) {
    Bind();
    _blockCloseWindowTimer = _blockAdTimeMax;
    _picture = picture;
    if (engine::Image* image = _adImage.Get()) image->sprite = picture.name;
    _imageURL = url;
    if (engine::Text* text = _timerText.Get()) {
        text->text = SecondsText(_blockCloseWindowTimer);
        text->gameObject().SetActive(true);
    }
    SetObjectActive(_closeAdButton.Get(), false);
    gameObject().SetActive(true);
}

// Counts real time: the game's time scale is 0 while the picture is up.
void FakeAdWindow::Update() {
    // Zero or less means no countdown is running, so the swap below happens once per countdown.
    if (_blockCloseWindowTimer <= 0) return;
    _blockCloseWindowTimer -= engine().time.unscaledDeltaTime;
    if (_blockCloseWindowTimer <= 0) {
        SetObjectActive(_timerText.Get(), false);
        SetObjectActive(_closeAdButton.Get(), true);
    } else if (engine::Text* text = _timerText.Get()) {
        text->text = SecondsText(_blockCloseWindowTimer);
    }
}

void FakeAdWindow::HideFakeAd() {
    MorvaskAdsProvider* provider = _mkAdProvider.Get();
    // Interstitial is passed for an app-open picture too: once initialized, the provider refuses
    // just the banner kinds.
    if (!provider || provider->TryHideAd(AdType::Interstitial, {})) Hide();
}

void FakeAdWindow::GoToUrl() {
    if (!_imageURL.empty()) engine().application.OpenURL(_imageURL);
}

bool FakeAdWindow::IsShown() const {
    return gameObject().activeSelf();
}

void FakeAdWindow::Hide() {
    _blockCloseWindowTimer = 0;
    gameObject().SetActive(false);
}

void FakeAdWindow::Serialize(engine::Archive& a) {
    a("_mkAdProvider", _mkAdProvider);
    a("_closeAdButton", _closeAdButton);
    a("_adImage", _adImage);
    a("_adImageButton", _adImageButton);
    a("_timerText", _timerText);
    a("_blockAdTimeMax", _blockAdTimeMax);
    // Game time stands still while the window is up: a block that never ends freezes the game.
    if (a.Loading() && !(_blockAdTimeMax >= 0 && _blockAdTimeMax <= kMaxBlockAdTime))
        a.Fail("_blockAdTimeMax",
               "expected 0 to " + std::to_string(int(kMaxBlockAdTime)) + " seconds");
    // The countdown and address belong to a running show, so they are written out but not read
    // back.
    if (a.Loading()) return;
    a("_blockCloseWindowTimer", _blockCloseWindowTimer);
    a("_imageURL", _imageURL);
}

}  // namespace morvask
