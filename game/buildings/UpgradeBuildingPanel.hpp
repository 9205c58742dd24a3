#pragma once

#include <string>
#include <vector>

#include "engine/Component.hpp"
#include "engine/Event.hpp"
#include "engine/Math.hpp"
#include "engine/Tween.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"

namespace game {

class AnimationWindow;
class Building;
class ClickPanel;
class CustomButton;
class PanelPositionToScreen;

// The upgrade panel of an open building: name, level, stats, price, the progress through the
// current stage, one star per stage, and a buy button that repeats while held. Every completed
// stage pays gems. One panel serves every building of its kind; while it shows one, it keeps the
// building's level, stage and price and writes each change straight back.
class UpgradeBuildingPanel : public engine::Component {
  public:
    static constexpr float kRepeatPeriod = 0.15f;
    static constexpr engine::Color kStarLit{1, 0.7898936f, 0, 1};
    static constexpr engine::Color kStarDim{0.801f, 0.801f, 0.801f, 1};

    // Shows the panel beside `building`, pointing at `pointWindow` (world). Ignored for a
    // building that is not open, or of another kind.
    void Open(Building& building, engine::Vec3 pointWindow);
    void UpdateView();
    // One purchase, when gold allows it and the maximum is not reached.
    void OnBuy();
    // The buy button is pressed: the repeat starts, and buys at once.
    void OnDownBuy();
    // The buy button is released: the repeat ends and the button is back at scale 1.
    void OnUpBuy();
    void Buy();
    void MaxLevel();
    void UpdateGemCount();
    void UpdateStats();
    void UpdatePrice();
    void UpdateStars();
    void UpdateLevelSlider();
    void Close();
    static float GetPrecent(float value, float precent) { return value * precent / 100; }
    // The gems of completing `stage`: 5 for stage 0, then each stage ⌈g × precent / 100⌉ more.
    static int GemCountFor(int stage, float precent);

    bool GetIsMaxLvl() const { return _isMaxLvl; }
    int GetPriceUpgrade() const { return _priceUpgrade; }
    int GetLvl() const { return _lvl; }
    int GetCurrentStage() const { return _currentStage; }
    int GetGemCount() const { return _gemCount; }
    Building* GetBuilding() const { return _building.Get(); }
    bool IsRepeating() const;
    bool IsShown() const;

    void Serialize(engine::Archive& a) override;

  protected:
    // `buildingField` names the building in the driver's view, `nameKey` the text of its kind.
    UpgradeBuildingPanel(const char* buildingField, const char* nameKey)
        : _buildingField(buildingField), _nameKey(nameKey) {}
    void Awake() override;
    // Follows gold for the price and the button's look for as long as the panel exists.
    void Start() override;
    virtual bool Accepts(const Building& building) const = 0;
    // The growth of the gem bonus per stage, in percent.
    virtual float GemPrecent() const = 0;
    // At the start of a purchase, before anything is paid; `lvl` is the level before it.
    virtual void Purchasing(int lvl) = 0;
    // The stat labels of the kind, from the building's current values.
    virtual void ShowStats(const Building& building);
    static void SetLabel(const engine::Handle<engine::Text>& label, const std::string& text);

  private:
    engine::Routine WaitBuy();
    void StopRepeat();
    // Brings the working copy up from the building (a restore, or another path that changed it).
    void Pull();
    // Passes the thresholds `_lvl` has reached; `MaxLevel` at the last.
    void CatchUpStage();
    // The stage index kept within the thresholds.
    int Stage() const;

    const char* _buildingField;
    const char* _nameKey;
    engine::Handle<engine::Text> _name, _price, _level, _damage, _reward;
    engine::Handle<engine::GameObject> _panel;
    engine::Handle<ClickPanel> _clickPanel;
    engine::Handle<engine::GameObject> _buyFx;
    engine::Handle<AnimationWindow> _animationWindow;
    engine::Handle<CustomButton> _buyButton;
    engine::Handle<PanelPositionToScreen> _panelPositionToScreen;
    engine::Handle<engine::Slider> _levelSlider;
    engine::Handle<engine::GameObject> _maxPanel;
    engine::Handle<engine::Image> _sliderIcon;
    std::string _defaultIcon, _completedIcon;
    std::vector<engine::Handle<engine::Image>> _stars;

    int _lvl = 0;
    bool _isMaxLvl = false;
    int _priceUpgrade = 0;
    int _currentStage = 0;
    std::vector<int> _maxLevels;
    engine::RoutineHandle _waitBuyRoutine;
    engine::TweenHandle _punch;
    engine::Handle<Building> _building;
    int _gemCount = 5;
    int _showing = 0;  // as the purchase panel's: a late placement for an earlier open is dropped
    engine::Subscription _goldChanged, _buttonDown, _buttonUp;
};

}  // namespace game
