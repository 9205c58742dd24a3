/*
 * Sells levels of the shown building for gold. Pull copies the building's level, stage and price
 * into the panel; Buy charges the gold and advances copy and building together; UpdateView redraws
 * from both. Holding the button runs WaitBuy, which repeats Buy until the gold, the levels or the
 * press run out. The thresholds in _maxLevels divide the levels into stages: buying up to one pays
 * gems, and reaching the last calls MaxLevel, which ends the buying.
 */
#include "buildings/UpgradeBuildingPanel.hpp"

#include <algorithm>
#include <cmath>

#include "buildings/Building.hpp"
#include "engine/Engine.hpp"
#include "engine/Localization.hpp"
#include "engine/ui/Selectable.hpp"
#include "foundation/AudioManager.hpp"
#include "foundation/Currency.hpp"
#include "foundation/CustomButton.hpp"
#include "foundation/FormatDigits.hpp"
#include "foundation/PoolCurrency.hpp"
#include "foundation/UIManager.hpp"

namespace game {

void UpgradeBuildingPanel::Serialize(engine::Archive& a) {
    BuildingPanel::Serialize(a);
    a("_level", _level);
    a("_damage", _damage);
    a("_reward", _reward);
    a("_levelSlider", _levelSlider);
    a("_maxPanel", _maxPanel);
    a("_sliderIcon", _sliderIcon);
    a("_defaultIcon", _defaultIcon);
    a("_completedIcon", _completedIcon);
    a("_stars", _stars);
    a.State("_lvl", _lvl);
    a.State("_isMaxLvl", _isMaxLvl);
    a.State("_priceUpgrade", _priceUpgrade);
    a.State("_currentStage", _currentStage);
    a.State("_maxLevels", _maxLevels);
    a.State("_gemCount", _gemCount);
    const bool repeating = IsRepeating();
    a.State("_waitBuyRoutine", repeating);
}

void UpgradeBuildingPanel::Awake() {
    BuildingPanel::Awake();
    // A press buys at once and starts the repeat; the release ends it. The click that follows
    // the release buys nothing more.
    if (CustomButton* buy = BuyButton())
        if (auto* button = buy->GetComponent<engine::Selectable>()) {
            _buttonDown = button->onPointerDown.Subscribe([this](auto&) { OnDownBuy(); });
            _buttonUp = button->onPointerUp.Subscribe([this](auto&) { OnUpBuy(); });
        }
}

void UpgradeBuildingPanel::Start() {
    if (auto* gold = GoldCurrency::Instance())
        _goldChanged = gold->OnAddCurrencyEvent.Subscribe([this] { UpdatePrice(); });
}

// Each step grows from the rounded-up total before it, not from 5. At 30 percent: 5, then 5 +
// ⌈1.5⌉ = 7, then 7 + ⌈2.1⌉ = 10, then 10 + 3 = 13.
int UpgradeBuildingPanel::GemCountFor(int stage, float precent) {
    int g = 5;
    for (int i = 0; i < stage; ++i) g += int(std::ceil(precent * float(g) / 100));
    return g;
}

bool UpgradeBuildingPanel::IsRepeating() const {
    return IsRunning(_waitBuyRoutine);
}

// Also 0 when there are no thresholds, so code that indexes with the result checks for an empty
// list first.
int UpgradeBuildingPanel::Stage() const {
    if (_maxLevels.empty()) return 0;
    return std::clamp(_currentStage, 0, int(_maxLevels.size()) - 1);
}

void UpgradeBuildingPanel::Pull() {
    const Building* b = GetBuilding();
    if (!b) return;
    _lvl = b->Lvl();
    _isMaxLvl = b->IsMaxLvl();
    _priceUpgrade = b->PriceUpgrade();
    _currentStage = b->CurrentStage();
    _maxLevels = b->GetMaxLevels();
}

void UpgradeBuildingPanel::Open(Building& building, engine::Vec3 pointWindow) {
    // Only a built building has levels to buy.
    if (!building.GetIsOpen() || !Take(building)) return;
    CloseAll();
    // The icon, maximum panel, button and stars below are set from the copy, so it has to be fresh
    // by then.
    Pull();
    if (auto* ui = UIManager::Get()) ui->SetIsOpen(true);
    if (_sliderIcon) _sliderIcon->sprite = _isMaxLvl ? _completedIcon : _defaultIcon;
    if (_maxPanel) _maxPanel->SetActive(_isMaxLvl);
    if (CustomButton* buy = BuyButton()) buy->gameObject().SetActive(!_isMaxLvl);
    for (size_t i = 0; i < _stars.size(); ++i)
        if (_stars[i]) _stars[i]->gameObject().SetActive(i < _maxLevels.size());
    UpdateView();
    Place(pointWindow, [](const Building&) { return true; });
}

// With thresholds 10, 25, 50 and level 30, the stage moves from 0 to 1 to 2 and stops there, as 30
// < 50. No gems are paid on this path, unlike in Buy.
void UpgradeBuildingPanel::CatchUpStage() {
    Building* b = GetBuilding();
    if (!b || _maxLevels.empty()) return;
    // At the top level the break is never met, because Stage stays on the last threshold; the
    // count of thresholds is what ends the loop.
    for (size_t n = 0; n < _maxLevels.size(); ++n) {
        if (_lvl < _maxLevels[size_t(Stage())]) break;
        _currentStage = Stage() + 1;
        if (_lvl >= _maxLevels.back()) {
            MaxLevel();
            _currentStage = int(_maxLevels.size()) - 1;
        }
        b->SetCurrentStage(_currentStage);
    }
}

void UpgradeBuildingPanel::UpdateView() {
    const Building* b = GetBuilding();
    if (!b) return;
    // Comes first because the gem count, slider and stars all depend on the stage it may move.
    CatchUpStage();
    UpdateGemCount();
    UpdatePrice();
    UpdateLevelSlider();
    UpdateStars();
    auto& texts = engine().Module<engine::Localization>();
    SetLabel(_level, texts.Get("level") + " " + std::to_string(_lvl + 1));
    SetLabel(_name, Title(*b));
    ShowStats(*b);
    if (_levelSlider) _levelSlider->SetValue(float(_lvl));
}

void UpgradeBuildingPanel::ShowStats(const Building& b) {
    SetLabel(_damage, FormatDigits::Format(int64_t(b.Damage())));
    SetLabel(_reward, FormatDigits::Format(b.Reward()));
}

void UpgradeBuildingPanel::OnBuy() {
    const auto* gold = GoldCurrency::Instance();
    if (!_isMaxLvl && gold && gold->Value() >= _priceUpgrade) Buy();
}

void UpgradeBuildingPanel::OnDownBuy() {
    const auto* gold = GoldCurrency::Instance();
    if (_isMaxLvl || !gold || gold->Value() < _priceUpgrade || IsRepeating()) return;
    _waitBuyRoutine = StartCoroutine(WaitBuy());
}

void UpgradeBuildingPanel::OnUpBuy() {
    StopRepeat();
}

void UpgradeBuildingPanel::StopRepeat() {
    if (IsRepeating()) StopCoroutine(_waitBuyRoutine);
    _waitBuyRoutine = {};
    _punch.Kill();
    // A punch killed midway leaves the button at whatever scale it had reached, so the scale is
    // put back explicitly.
    if (CustomButton* buy = BuyButton()) buy->ResetScale();
}

engine::Routine UpgradeBuildingPanel::WaitBuy() {
    while (true) {
        const auto* gold = GoldCurrency::Instance();
        // Tested again before each purchase, since the one before it changed the gold and the
        // price and may have reached the maximum.
        if (!GetBuilding() || _isMaxLvl || !gold || gold->Value() < _priceUpgrade) {
            _punch.Kill();
            if (CustomButton* buy = BuyButton()) buy->ResetScale();
            _waitBuyRoutine = {};
            co_return;
        }
        Buy();
        if (CustomButton* buy = BuyButton()) {
            // The punch lasts as long as the repeat period, 0.15 s, so the previous one may still
            // be running. Ending it and the button's other tweens keeps two animations from
            // working on one scale.
            _punch.Kill();
            engine::GameObject& button = buy->gameObject();
            engine().Module<engine::TweenModule>().KillTweensOf(button);
            _punch = engine::TweenPunchScale(button, {0.15f, 0.15f, 0.15f}, 0.15f, 10, 1);
        }
        co_await engine::WaitForSeconds(kRepeatPeriod);
    }
}

// Does not compare the gold with the price itself; OnBuy and WaitBuy do so before calling.
void UpgradeBuildingPanel::Buy() {
    Building* b = GetBuilding();
    GoldCurrency* gold = GoldCurrency::Instance();
    if (!b || !gold || _maxLevels.empty()) return;
    Pull();
    if (_isMaxLvl) return;
    Purchasing(_lvl);
    if (auto* audio = AudioManager::Get()) audio->PlayGetCoint();
    PlayBuyFx(*b);
    // Pays the price pulled above. GrowPrice must come after, and the copy then takes over the
    // price of the next level.
    gold->Decrement(_priceUpgrade);
    // The building's own growth, the one its restore replays.
    b->GrowPrice();
    _priceUpgrade = b->PriceUpgrade();
    b->SetLvl(++_lvl);
    // With thresholds 10 and 25 at 30 percent, the purchase that brings the level to 10 completes
    // stage 0 and pays 5 gems; the one that brings it to 25 pays 7 and reaches the maximum.
    if (_lvl >= _maxLevels[size_t(Stage())]) {
        // Worked out before the stage moves on, so the reward is that of the stage just finished.
        const int gems = GemCountFor(Stage(), GemPrecent());
        _currentStage = Stage() + 1;
        if (_lvl >= _maxLevels.back()) {
            MaxLevel();
            _currentStage = int(_maxLevels.size()) - 1;
        }
        b->SetCurrentStage(_currentStage);
        if (auto* pool = PoolCurrencyGem::Get()) {
            const engine::Vec3 from =
                _sliderIcon ? _sliderIcon->transform().Position() : transform().Position();
            pool->Play(engine().random.Range(6, 8), from);
        }
        if (auto* gem = GemCurrency::Instance()) gem->Add(gems, false);
        UpdateGemCount();
    }
    // Level, stage and maximum are already written to the building, so the save in here covers the
    // whole purchase, and the redraw after it shows the grown stats.
    UpdateStats();
    UpdateView();
    Opened.Raise();
}

void UpgradeBuildingPanel::MaxLevel() {
    _isMaxLvl = true;
    if (Building* b = GetBuilding()) b->SetIsMaxLvl(true);
    if (_sliderIcon) _sliderIcon->sprite = _completedIcon;
    if (_maxPanel) _maxPanel->SetActive(true);
    if (CustomButton* buy = BuyButton()) buy->gameObject().SetActive(false);
    UpdateStars();
}

void UpgradeBuildingPanel::UpdateGemCount() {
    _gemCount = GemCountFor(Stage(), GemPrecent());
}

// Not a mere refresh: each call runs the building's growth and saves it, so Buy calls it exactly
// once per level.
void UpgradeBuildingPanel::UpdateStats() {
    Building* b = GetBuilding();
    if (!b) return;
    b->GrowStats();
    b->Save();
}

void UpgradeBuildingPanel::UpdatePrice() {
    // The gold subscription from Start can fire while no building is shown.
    if (!GetBuilding()) return;
    SetLabel(_price, FormatDigits::Format(_priceUpgrade));
    const auto* gold = GoldCurrency::Instance();
    if (CustomButton* buy = BuyButton()) buy->UpdateView(gold && gold->Value() >= _priceUpgrade);
}

// Finished stages are lit. At the maximum the stage index stays on the last stage, so one is
// added: with three stages, index 2 lights all three stars.
void UpgradeBuildingPanel::UpdateStars() {
    // More stages than star pictures: the extra stages have no star to light.
    const size_t lit =
        std::min(size_t(std::max(_currentStage, 0)) + (_isMaxLvl ? 1 : 0), _stars.size());
    for (size_t i = 0; i < _stars.size(); ++i)
        if (_stars[i]) _stars[i]->color = i < lit ? kStarLit : kStarDim;
}

void UpgradeBuildingPanel::UpdateLevelSlider() {
    if (!_levelSlider || _maxLevels.empty()) return;
    const int stage = Stage();
    // The slider spans the current stage only: thresholds 10, 25, 50 give 0 to 10 in stage 0 and
    // 10 to 25 in stage 1.
    _levelSlider->SetMinValue(stage > 0 ? float(_maxLevels[size_t(stage - 1)]) : 0.0f);
    _levelSlider->SetMaxValue(float(_maxLevels[size_t(stage)]));
}

void UpgradeBuildingPanel::Close() {
    // Ends before the panel hides, so that a button still held does not go on buying.
    StopRepeat();
    Hide();
}

}  // namespace game
