#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Component.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Text.hpp"

namespace game {

// One catalogue entry on the debug screen; its button adds one item of it to the inventory.
class DebugEquipmentItem : public engine::Component {
  public:
    RR_COMPONENT(DebugEquipmentItem)
    void UpdateView(const std::string& background);
    void OnAdd();
    int GetId() const { return _id; }
    void SetId(int id) { _id = id; }
    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;

  private:
    engine::Handle<engine::Image> _icon, _background;
    engine::Handle<engine::Text> _name;
    engine::Handle<engine::Button> _addButton;
    int _id = 0;
    std::vector<engine::Subscription> _clicks;
};

// The testers' screen: items, gold, a jump to one of the first three levels, ad tests and a
// frame-rate panel. It exists only in development builds (the RR_DEBUG_PANEL build option): in
// any other build it removes itself, with its opening button, before anything can reach it.
class DebugPanel : public engine::Component {
  public:
    RR_COMPONENT(DebugPanel)
    static constexpr const char* FpsPanelKey = "debug_fps_panel";
    static constexpr int kLastLevel = 2;
    static bool Available();
    // Moves to the level with this index as a won level does; set by whatever owns the level
    // change. Unset, the restart button only says so.
    static std::function<void(int)>& LevelChange(engine::Engine& engine);

    void SortingToRare();
    void OnActivationFpsPanel();
    void OnPrevLevel();
    void OnNextLevel();
    void OnGetLevel();
    void UpdateLevel();
    void OnRestartLevel();
    void OnBuyGold(int value);
    void OnShowRewardAd();
    void OnShowInterstitialAd();
    int LevelValue() const { return _levelValue; }
    const std::vector<engine::Handle<DebugEquipmentItem>>& Items() const { return _items; }

    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    void ShowFpsPanel();

    std::string _itemTemplate;
    engine::Handle<engine::GameObject> _container;
    std::vector<engine::Handle<DebugEquipmentItem>> _items;
    engine::Handle<engine::GameObject> _alert, _fpsPanel;
    engine::Handle<engine::Text> _descrtiptionFpsPanelButton, _fpsText;
    bool _isEnableFpsPanel = false;
    engine::Handle<engine::InputField> _level;
    int _levelValue = 0;
    engine::Handle<engine::Button> _openButton, _closeButton, _fpsButton, _prevButton, _nextButton,
        _getLevelButton, _restartButton, _rewardAdButton, _interstitialAdButton;
    std::vector<engine::Handle<engine::Button>> _goldButtons;
    std::vector<int> _goldValues;
    std::vector<engine::Subscription> _clicks;
};

}  // namespace game
