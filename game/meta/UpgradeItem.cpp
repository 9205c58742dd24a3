/*
 * Implements a level's one-time upgrades: the shared price, purchase and storage steps, the kinds
 * that change building stats, and the one that builds a site. A tap reaches OnBuy, which checks
 * the conditions and calls Pay; Pay takes the gold and calls GetReward, which gives the effect and
 * marks the item bought. A stored purchase comes back through Load and AddUpgrade instead, without
 * payment or event.
 */
#include "meta/UpgradeItem.hpp"

#include "battle/BattleManager.hpp"
#include "buildings/Barrack.hpp"
#include "buildings/Tower.hpp"
#include "engine/Engine.hpp"
#include "foundation/AudioManager.hpp"
#include "foundation/ContentRanges.hpp"
#include "foundation/Currency.hpp"
#include "foundation/CustomButton.hpp"
#include "foundation/FormatDigits.hpp"
#include "foundation/LevelContext.hpp"
#include "foundation/Saves.hpp"
#include "meta/MetaUi.hpp"
#include "services/AnalyticsManager.hpp"

namespace game {

std::string UpgradeItem::SaveKey(int id) {
    return "upgrade_item_" + std::to_string(id) + "_is_buy";
}

std::string UpgradeItem::GetName() const {
    return _name ? _name->text : gameObject().name();
}

std::string UpgradeItem::GetDescription() const {
    return _description ? _description->text : std::string();
}

std::string UpgradeItem::GetIcon() const {
    return _icon ? _icon->sprite : std::string();
}

void UpgradeItem::Awake() {
    meta_ui::Bind(_clicks, _buyButton, [this] { OnBuy(); });
}

void UpgradeItem::Start() {
    // A change in gold can make the item affordable while it is on screen, so the button is
    // refreshed along with it.
    if (GoldCurrency* gold = meta_ui::Gold(*this))
        _goldChanged = gold->OnAddCurrencyEvent.Subscribe([this] { UpdatePrice(); });
    UpdatePrice();
}

void UpgradeItem::Load() {
    // Meant to run once per built level: the stat kinds multiply the current values, so a second
    // Load of a bought x2 item would make it x4.
    _isBuy = Saves::Get().GetBool(SaveKey(_id));
    if (_isBuy) AddUpgrade();
    UpdateView();
}

void UpgradeItem::Save() {
    Saves::Get().AddBool(SaveKey(_id), _isBuy);
}

void UpgradeItem::RemoveSave() {
    // Clears the flag and its stored copy only. An effect already applied stays on the buildings,
    // and a hidden item is not shown again here.
    _isBuy = false;
    Saves::Get().AddBool(SaveKey(_id), false);
}

void UpgradeItem::UpdateView() {
    if (_isBuy) {
        gameObject().SetActive(false);
        return;
    }
    UpdatePrice();
}

void UpgradeItem::UpdatePrice() {
    if (_price) _price->text = FormatDigits::Format(_initPrice);
    if (_customButton) _customButton->UpdateView(OnOffer() && Affordable());
}

bool UpgradeItem::Affordable() const {
    const GoldCurrency* gold = meta_ui::Gold(*this);
    // With no wallet found the item counts as too expensive.
    return gold && gold->Value() >= _initPrice;
}

bool UpgradeItem::CheckTryUpgrade() const {
    return !_isBuy && OnOffer() && Affordable();
}

void UpgradeItem::MarkBought() {
    // The flag is set first because Save writes its current value.
    _isBuy = true;
    Save();
    gameObject().SetActive(false);
}

void UpgradeItem::Pay() {
    GoldCurrency* gold = meta_ui::Gold(*this);
    // Without a wallet nothing is charged, given or announced.
    if (!gold) return;
    if (AudioManager* audio = AudioManager::Get()) audio->PlayGetCoint();
    {
        // The payment and what it bought land together, or neither does.
        auto batch = Saves::Get().Batch();
        gold->Decrement(_initPrice);
        GetReward();
    }
    // Raised after the batch has gone out of scope, so listeners run when the payment and the
    // purchase are already recorded.
    Purchased.Raise();
}

void UpgradeItem::Serialize(engine::Archive& a) {
    a("_id", _id);
    a("_initPrice", _initPrice, ranges::kPrice);
    a("_analyticsStageKey", _analyticsStageKey);
    a("_customButton", _customButton);
    a("_buyButton", _buyButton);
    a("_price", _price);
    a("_name", _name);
    a("_description", _description);
    a("_icon", _icon);
    // Written out but not read back: on loading, the flag comes from the store through Load.
    if (!a.Loading()) a("_isBuy", _isBuy);
}

void StatUpgradeItem::OnShown() {
    UpgradeItem::OnShown();
    if (_description) _description->text = DescriptionText();
}

bool StatUpgradeItem::UsesAllForm() const {
    // Two listed barracks are enough for the "all" wording; the towers are not counted.
    return KindWords().allKey && _barracks.size() > 1;
}

bool StatUpgradeItem::UsesTowerForm() const {
    // One listed barracks already rules this form out, so an item with both kinds of building is
    // described by its barracks.
    return KindWords().towers && _barracks.empty();
}

int StatUpgradeItem::FirstId() const {
    // The number shown is the building's id plus one, so id 0 reads as 1. An empty list or an
    // empty first handle also gives 1.
    if (UsesTowerForm()) return !_towers.empty() && _towers[0] ? _towers[0]->GetId() + 1 : 1;
    return !_barracks.empty() && _barracks[0] ? _barracks[0]->GetId() + 1 : 1;
}

std::string StatUpgradeItem::DescriptionText() const {
    const Words& words = KindWords();
    const std::string factor = "x" + meta_ui::ShortFloat(_precentUpgrade) + " ";
    if (UsesAllForm()) return factor + meta_ui::Text(words.allKey);
    const char* site = UsesTowerForm() ? "tower" : "barracks";
    return factor + meta_ui::Text(words.key) + " (" + meta_ui::Text(site) + " " +
           std::to_string(FirstId()) + ")";
}

std::string StatUpgradeItem::AnalyticsValue() const {
    // Built from fixed words, not translated ones, so the value is the same in every language.
    // With a factor of 2, two barracks give "All_Damage_X2", and a lone tower with id 1 gives
    // "Tower2_Damage_X2".
    const std::string factor = meta_ui::ShortFloat(_precentUpgrade);
    const std::string stat = KindWords().analytics;
    if (UsesAllForm()) return "All_" + stat + "_X" + factor;
    const char* site = UsesTowerForm() ? "Tower" : "Barracks";
    return site + std::to_string(FirstId()) + "_" + stat + "_X" + factor;
}

void StatUpgradeItem::OnBuy() {
    // OnOffer is not asked here because the stat kinds keep the base version, which is true.
    if (_isBuy || !Affordable()) return;
    // The item's own key wins; the battle's level key is looked up only when it is empty.
    std::string stage = _analyticsStageKey;
    if (stage.empty())
        if (LevelContext* level = LevelContext::Of(*this))
            stage = level->Piece<BattleManager>().GetAnalyticsLevelKey();
    if (AnalyticsManager* analytics = AnalyticsManager::Get())
        analytics->SendEvent("stage_" + stage, engine::Json{{"upgrades", AnalyticsValue()}});
    Pay();
}

void StatUpgradeItem::GetReward() {
    AddUpgrade();
    MarkBought();
}

void StatUpgradeItem::AddUpgrade() {
    for (auto& b : _barracks)
        if (b) Apply(*b);
    // Kinds without towers stop here, even if the list holds some.
    if (!KindWords().towers) return;
    for (auto& t : _towers)
        if (t) Apply(*t);
}

void StatUpgradeItem::Serialize(engine::Archive& a) {
    UpgradeItem::Serialize(a);
    a("_barracks", _barracks);
    a("_towers", _towers);
    // The lower bound keeps the factor above 0, which the spawn kind needs because it divides by
    // it.
    a("_precentUpgrade", _precentUpgrade, engine::Above(0, 1000));
}

const StatUpgradeItem::Words& UpgradeDamageItem::KindWords() const {
    static const Words words{"Damage", "upgrade_damage_description",
                             "upgrade_damage_all_description", true};
    return words;
}
void UpgradeDamageItem::Apply(Barrack& barrack) const {
    // Factor() drops the fraction, so 2.5 multiplies by 2. The health and reward kinds do the
    // same.
    barrack.SetDamage(barrack.Damage() * float(Factor()));
}
void UpgradeDamageItem::Apply(Tower& tower) const {
    tower.SetDamage(tower.Damage() * float(Factor()));
}

const StatUpgradeItem::Words& UpgradeHealthItem::KindWords() const {
    static const Words words{"HP", "upgrade_health_description", "upgrade_health_all_description",
                             false};
    return words;
}
void UpgradeHealthItem::Apply(Barrack& barrack) const {
    barrack.SetHealth(barrack.Health() * float(Factor()));
}

const StatUpgradeItem::Words& UpgradeRewardAttackItem::KindWords() const {
    static const Words words{"Profit", "upgrade_reward_description",
                             "upgrade_reward_all_description", true};
    return words;
}
void UpgradeRewardAttackItem::Apply(Barrack& barrack) const {
    barrack.SetReward(barrack.Reward() * Factor());
}
void UpgradeRewardAttackItem::Apply(Tower& tower) const {
    tower.SetReward(tower.Reward() * Factor());
}

const StatUpgradeItem::Words& UpgradeTimeSpawnItem::KindWords() const {
    // The null key turns the "all" form off, so the description names the first building even when
    // several barracks are listed.
    static const Words words{"Spawn", "upgrade_time_spawn_description", nullptr, true};
    return words;
}
// A float division: 1.25 turns 5 s into 4 s.
void UpgradeTimeSpawnItem::Apply(Barrack& barrack) const {
    barrack.SetDelay(barrack.Delay() / _precentUpgrade);
}
void UpgradeTimeSpawnItem::Apply(Tower& tower) const {
    tower.SetDelay(tower.Delay() / _precentUpgrade);
}

bool AddConstructionUpgradeItem::OnOffer() const {
    const Building* site = _building.Get();
    // A missing site counts as not on offer.
    return site && !site->GetIsOpen() && !site->GetIsBuilding();
}

void AddConstructionUpgradeItem::OnBuy() {
    // The offer is checked again at the tap, since the site may have been ordered after the button
    // was last refreshed.
    if (_isBuy || !OnOffer() || !Affordable()) return;
    Pay();
}

void AddConstructionUpgradeItem::GetReward() {
    // The building starts here, inside Pay's batch when gold is used. AddUpgrade is not
    // overridden, so loading a bought item only hides it and does not call Build again.
    if (Building* site = _building.Get()) site->Build();
    MarkBought();
}

void AddConstructionUpgradeItem::Serialize(engine::Archive& a) {
    UpgradeItem::Serialize(a);
    a("_building", _building);
}

}  // namespace game
