#pragma once

#include <functional>
#include <vector>

#include "engine/Component.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/Toggle.hpp"
#include "foundation/AnimationWindow.hpp"
#include "meta/UpgradePanel.hpp"

namespace game {

class EquipmentPanel;

class BottomBar;

// One tab of the bottom bar: its look when selected or not; a kind opens and closes its screen.
class BottomButton : public engine::Component {
  public:
    RR_COMPONENT(BottomButton)
    virtual void OnOpen(bool value);
    virtual void Close();
    bool Selected() const { return _selected; }
    // The bar tells each button its tab number.
    void SetBar(BottomBar* bar, int index);
    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;

    engine::Handle<BottomBar> _bar;
    int _index = 0;

  private:
    void Look(bool selected);

    engine::Handle<engine::RectTransform> _rect, _iconRect;
    engine::Handle<engine::Image> _button;
    std::string _defaultImage, _downImage;
    engine::Handle<engine::GameObject> _light;
    engine::Handle<engine::Text> _name;
    engine::Color _defaultNameColor{0.85f, 0.85f, 0.85f, 1};
    engine::Handle<engine::Toggle> _toggle;
    bool _selected = false;
    std::vector<engine::Subscription> _subscriptions;
};

// The equipment screen: an object the content sets (the bag's own screen).
class BagButton : public BottomButton {
  public:
    RR_COMPONENT(BagButton)
    void OnOpen(bool value) override;
    void Close() override;
    void Serialize(engine::Archive& a) override;
    // The level's bag screen where the data names no panel.
    EquipmentPanel* Bag() const;
    engine::Handle<engine::GameObject> _equipmentPanel;
};

class StoreButton : public BottomButton {
  public:
    RR_COMPONENT(StoreButton)
    void OnOpen(bool value) override;
    void Close() override;
    void Serialize(engine::Archive& a) override;

  private:
    engine::Handle<engine::GameObject> _panel;
};

// The upgrade tab; its dot shows while some upgrade is affordable.
class UpgradeButton : public BottomButton {
  public:
    RR_COMPONENT(UpgradeButton)
    void OnOpen(bool value) override;
    void Close() override;
    // The first affordable upgrade in the screen's order shows the dot; none hides it.
    void CheckTryUpgrade();
    bool AlertShown() const { return _alert && _alert->activeSelf(); }
    void Serialize(engine::Archive& a) override;

  protected:
    void Start() override;

  private:
    engine::Handle<UpgradePanel> _upgradePanel;
    engine::Handle<engine::GameObject> _alert;
    engine::Handle<UpgradeItem> _logged;
    std::vector<engine::Subscription> _changes;
};

class DungeonButton : public BottomButton {
  public:
    RR_COMPONENT(DungeonButton)
    void OnOpen(bool value) override;
    void Close() override;
    void Serialize(engine::Archive& a) override;

  private:
    engine::Handle<BottomBar> _bottomBar;
};

// The tabs; exactly one is selected, the battle (tab 2) at start.
class BottomBar : public engine::Component {
  public:
    RR_COMPONENT(BottomBar)
    static constexpr int kBattleTab = 2;
    void OnOpen(int id);
    void OnExit();
    int Selected() const { return _selected; }
    const std::vector<engine::Handle<BottomButton>>& Buttons() const { return _bottomButtons; }
    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;
    void Start() override;

  private:
    std::vector<engine::Handle<BottomButton>> _bottomButtons;
    int _selected = -1;
};

// The notice of a tab that is not ready yet.
class WaitUpdatePanel : public engine::Component {
  public:
    RR_COMPONENT(WaitUpdatePanel)
    using OnCloseCallback = std::function<void()>;
    static WaitUpdatePanel* Get();
    void SetCallback(OnCloseCallback callback) { _callback = std::move(callback); }
    void OnOpen();
    void OnClose();
    void OpenUrl(const std::string& url);
    bool IsOpen() const { return _isOpen; }
    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;

  private:
    engine::Handle<AnimationWindow> _animationWindow;
    engine::Handle<engine::GameObject> _alert;
    engine::Handle<engine::Button> _closeButton, _linkButton;
    std::string _url;
    OnCloseCallback _callback;
    bool _isOpen = false;
    std::vector<engine::Subscription> _clicks;
};

}  // namespace game
