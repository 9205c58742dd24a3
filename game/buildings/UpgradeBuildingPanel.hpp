#pragma once

#include <string>
#include <vector>

#include "buildings/BuildingPanel.hpp"
#include "engine/Event.hpp"
#include "engine/Tween.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Slider.hpp"

namespace game {

// The upgrade panel of an open building: name, level, stats, price, the progress through the
// current stage, one star per stage, and a buy button that repeats while held. Every completed
// stage pays gems. While it shows a building it keeps the building's level, stage and price and
// writes each change straight back.
class UpgradeBuildingPanel : public BuildingPanel {
  public:
    static constexpr float kRepeatPeriod = 0.15f;
    static constexpr engine::Color kStarLit{1, 0.7898936f, 0, 1};
    static constexpr engine::Color kStarDim{0.801f, 0.801f, 0.801f, 1};

    // Raised after each level bought through the panel.
    engine::Event<> Opened;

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
    void Close() override;
    static float GetPrecent(float value, float precent) { return value * precent / 100; }
    // The gems of completing `stage`: 5 for stage 0, then each stage ⌈g × precent / 100⌉ more.
    static int GemCountFor(int stage, float precent);

    bool GetIsMaxLvl() const { return _isMaxLvl; }
    int GetPriceUpgrade() const { return _priceUpgrade; }
    int GetLvl() const { return _lvl; }
    int GetCurrentStage() const { return _currentStage; }
    int GetGemCount() const { return _gemCount; }
    bool IsRepeating() const;

    void Serialize(engine::Archive& a) override;

  protected:
    using BuildingPanel::BuildingPanel;
    void Awake() override;
    // Follows gold for the price and the button's look for as long as the panel exists.
    void Start() override;
    // The growth of the gem bonus per stage, in percent.
    virtual float GemPrecent() const = 0;
    // At the start of a purchase, before anything is paid; `lvl` is the level before it.
    virtual void Purchasing(int lvl) = 0;
    // The stat labels of the kind, from the building's current values.
    virtual void ShowStats(const Building& building);

  private:
    engine::Routine WaitBuy();
    void StopRepeat();
    // Brings the working copy up from the building (a restore, or another path that changed it).
    void Pull();
    // Passes the thresholds `_lvl` has reached; `MaxLevel` at the last.
    void CatchUpStage();
    // The stage index kept within the thresholds.
    int Stage() const;

    engine::Handle<engine::Text> _level, _damage, _reward;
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
    int _gemCount = 5;
    engine::Subscription _goldChanged, _buttonDown, _buttonUp;
};

}  // namespace game
