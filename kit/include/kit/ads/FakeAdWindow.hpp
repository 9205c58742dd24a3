#pragma once

#include <string>

#include "engine/GameObject.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "kit/ads/SelfAdImageSettings.hpp"

namespace morvask {

class MorvaskAdsProvider;

// The self-promotion window: the picture, a countdown that blocks closing for a few seconds of
// real time (game time is stopped while it is up), then a close button. Tapping the picture opens
// the promoted game's store page.
class FakeAdWindow : public engine::Component {
  public:
    RR_COMPONENT(FakeAdWindow)

    // The longest the close button may stay hidden, in seconds.
    static constexpr float kMaxBlockAdTime = 30;

    void ShowFakeAd(const AdSprite& picture, const std::string& url);
    // Asks the provider to stop the picture; hides the window when it agrees.
    void HideFakeAd();
    void GoToUrl();

    bool IsShown() const;
    void Hide();
    const AdSprite& ShownPicture() const { return _picture; }
    float BlockTimeLeft() const { return _blockCloseWindowTimer; }

    void Serialize(engine::Archive& a) override;

    // Scene data.
    engine::Handle<MorvaskAdsProvider> _mkAdProvider;
    engine::Handle<engine::Button> _closeAdButton;
    engine::Handle<engine::Image> _adImage;
    engine::Handle<engine::Button> _adImageButton;
    engine::Handle<engine::Text> _timerText;
    float _blockAdTimeMax = 6;

  protected:
    void Awake() override;
    void Update() override;

  private:
    void Bind();

    float _blockCloseWindowTimer = 0;
    std::string _imageURL;
    AdSprite _picture;
    engine::Subscription closeClicked;
    engine::Subscription imageClicked;
};

}  // namespace morvask
