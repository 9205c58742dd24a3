/*
 * Runs the window that shows one item and lets the player wear it, take it off or level it up for
 * gems. The item is kept as a unique id: its tile is looked up through the equipment panel when
 * needed, and its level is read from the save store. SetEquipmentItem, SetRarityEquipment and
 * SetTypeEquipment must run before OnOpen, because UpdateView works from those stored values.
 * Levels are stored from 0 and shown from 1.
 */
#include "equipment/EquipmentInfo.hpp"

#include "engine/Debug.hpp"
#include "equipment/AbilitieItem.hpp"
#include "equipment/EquipmentItem.hpp"
#include "equipment/EquipmentPanel.hpp"
#include "equipment/EquipmentRules.hpp"
#include "equipment/Inventory.hpp"
#include "equipment/Widgets.hpp"
#include "foundation/AnimationWindow.hpp"
#include "foundation/AudioManager.hpp"
#include "foundation/Currency.hpp"
#include "foundation/CustomButton.hpp"
#include "foundation/Saves.hpp"

namespace game {

namespace {
// Both numbers are shifted by one for display: a stored level of 0 reads as 1, and the highest
// stored level, kMaxItemLevel, reads as the full count.
std::string LevelText(int storedLevel) {
    return widgets::Localized("level") + " " + std::to_string(storedLevel + 1) + "/" +
           std::to_string(kMaxItemLevel + 1);
}

}  // namespace

void EquipmentInfoItem::Serialize(engine::Archive& a) {
    a("_background", _background);
    a("_level", _level);
    a("_icon", _icon);
    a("_typeIcon", _typeIcon);
    a.State("_equipmentItem", _uniqueId);
}

// The id must be set before UpdateLevel, which uses it to find the level. Without view data the
// tile keeps its previous background.
void EquipmentInfoItem::UpdateView(const EquipmentItem& item, const std::string& icon,
                                   const std::string& typeIcon) {
    _uniqueId = item.UniqueId();
    if (const EquipmentViewData* view = item.GetEquipmentViewData())
        widgets::SetSprite(_background, view->Background);
    widgets::SetSprite(_icon, icon);
    widgets::SetSprite(_typeIcon, typeIcon);
    UpdateLevel();
}

// Reads the level from the save store and not from a tile, so OnLevelUp can call it alone to
// refresh the number.
void EquipmentInfoItem::UpdateLevel() {
    const int level = Inventory(Saves::Get()).Level(_uniqueId);
    widgets::SetText(_level, widgets::Localized("lvl") + std::to_string(level + 1));
}

void EquipmentInfo::Serialize(engine::Archive& a) {
    a("_name", _name);
    a("_type", _type);
    a("_rarity", _rarity);
    a("_level", _level);
    a("_buttonEquip", _buttonEquip);
    a("_minGlobalRewardCount", _minGlobalRewardCount);
    a("_maxGlobalRewardCount", _maxGlobalRewardCount);
    a("_price", _price);
    a("_typeIcon", _typeIcon);
    a("_background", _background);
    a("_equipmentInfoItem", _equipmentInfoItem);
    a("_equipmentPanel", _equipmentPanel);
    a("_abilitieItems", _abilitieItems);
    a("_animationWindow", _animationWindow);
    a("_initPriceLevelUp", _initPriceLevelUp, engine::Between(0, 1000000));
    a("_buttonUpgrade", _buttonUpgrade);
    a("_maxLevelPanel", _maxLevelPanel);
    a("_equipButton", _equipButton);
    a("_levelUpButton", _levelUpButton);
    a("_closeButton", _closeButton);
    a.State("_priceLevelUp", _priceLevelUp);
    a.State("_equipmentItem", _uniqueId);
}

void EquipmentInfo::Awake() {
    widgets::OnClick(_subscriptions, _equipButton, [this] { OnEquip(); });
    widgets::OnClick(_subscriptions, _levelUpButton, [this] { OnLevelUp(); });
    widgets::OnClick(_subscriptions, _closeButton, [this] { OnClose(); });
}

// Null clears the id, after which Item() returns null and the window has nothing to act on.
void EquipmentInfo::SetEquipmentItem(const EquipmentItem* item) {
    _uniqueId = item ? item->UniqueId() : std::string();
}

// Returns a pointer for immediate use; look it up again instead of keeping it.
EquipmentItem* EquipmentInfo::Item() const {
    EquipmentPanel* panel = _equipmentPanel.Get();
    return panel && !_uniqueId.empty() ? panel->FindItem(_uniqueId) : nullptr;
}

int EquipmentInfo::StoredLevel() const {
    return Inventory(Saves::Get()).Level(_uniqueId);
}

// The sound and the scaling run even without an item. The large tile takes its type and rarity
// from `item`, while UpdateView uses the values set on the window, so both must describe the same
// item.
void EquipmentInfo::OnOpen(EquipmentItem* item, const std::string& icon) {
    if (auto* audio = AudioManager::Get()) audio->PlayOpenPoopUp();
    if (auto* window = _animationWindow.Get()) window->Scale();
    if (!item) return;
    if (auto* large = _equipmentInfoItem.Get())
        large->UpdateView(
            *item, icon,
            EquipmentTypeData::GetIcon(item->GetTypeEquipment(), item->GetRarityEquipment()));
    UpdateView();
}

void EquipmentInfo::UpdateView() {
    EquipmentItem* item = Item();
    // With no live tile or no catalogue entry the window keeps what it showed before.
    if (!item || !item->GetEquipmentData()) return;
    const EquipmentCatalogue& catalogue = EquipmentCatalogue::Load(engine());
    const EquipmentInfoViewData& data = catalogue.InfoView(_rarityEquipment);
    const int level = StoredLevel();
    // Has to run before UpdateButton, which compares the gems with the price stored here.
    UpdatePriceUpgrade(level);
    widgets::SetSprite(_background, data.Background);
    if (engine::Text* rarity = _rarity.Get()) {
        rarity->text = GetRarityName(_rarityEquipment);
        rarity->color = widgets::ColorFromHex(data.RarityColor);
    }
    widgets::SetSprite(_typeIcon, EquipmentTypeData::GetIcon(_typeEquipment, _rarityEquipment));
    widgets::SetText(_type, EquipmentTypeData::GetTypeName(_typeEquipment));
    widgets::SetText(_name, widgets::Localized(item->GetEquipmentData()->Name));
    widgets::SetText(_level, LevelText(level));
    widgets::SetText(_buttonEquip,
                     widgets::Localized(item->IsEquip() ? "remove_button" : "equip_button"));
    // At the top level the upgrade button gives way to the max level panel, so its pressable state
    // is refreshed only below that level.
    const bool atMax = level >= kMaxItemLevel;
    if (_buttonUpgrade) _buttonUpgrade->gameObject().SetActive(!atMax);
    widgets::Show(_maxLevelPanel, atMax);
    if (!atMax) UpdateButton(level);
    UpdateViewGlobalReward();
    UpdateAbilities();
}

// `level` is the stored level the item has now, and the result is the price of leaving it. The
// price is kept because UpdateButton and OnLevelUp both read it.
void EquipmentInfo::UpdatePriceUpgrade(int level) {
    _priceLevelUp = LevelUpPrice(_initPriceLevelUp, level);
    widgets::SetText(_price, std::to_string(_priceLevelUp));
}

void EquipmentInfo::UpdateButton(int level) {
    const GemCurrency* gems = GemCurrency::Instance();
    // A balance equal to the price is enough: 30 gems allow a price of 30. Without a gem currency
    // the button cannot be pressed.
    const bool canPress = level + 1 <= kMaxItemLevel && gems && gems->Value() >= _priceLevelUp;
    if (auto* button = _buttonUpgrade.Get()) button->UpdateView(canPress);
}

// The lower figure is worked out from the stored level, so it is refreshed after a level up; the
// upper one is fixed by the rarity.
void EquipmentInfo::UpdateViewGlobalReward() {
    const EquipmentCatalogue& catalogue = EquipmentCatalogue::Load(engine());
    const EquipmentViewData& view = catalogue.View(_rarityEquipment);
    widgets::SetText(_minGlobalRewardCount, PrecentText(ItemGlobalReward(view, StoredLevel())));
    widgets::SetText(_maxGlobalRewardCount, PrecentText(view.MaxPrecentGlobalReward));
}

// Row i shows bonus i. With five rows and three bonuses, rows 0 to 2 are filled and rows 3 and 4
// are hidden; without a live item every row is hidden.
void EquipmentInfo::UpdateAbilities() {
    EquipmentItem* item = Item();
    const EquipmentData* data = item ? item->GetEquipmentData() : nullptr;
    for (size_t i = 0; i < _abilitieItems.size(); ++i) {
        AbilitieItem* row = _abilitieItems[i].Get();
        if (!row) continue;
        // An entry with fewer bonuses than rows leaves the rest empty.
        const bool has = data && i < data->AbilitiesList.size();
        row->gameObject().SetActive(has);
        if (has) row->UpdateView(data->AbilitiesList[i], _rarityEquipment);
    }
}

// One button serves both directions, chosen by whether the item is worn now. The window closes
// even when the tile is gone and nothing was moved.
void EquipmentInfo::OnEquip() {
    widgets::Click();
    EquipmentPanel* panel = _equipmentPanel.Get();
    EquipmentItem* item = Item();
    if (panel && item) {
        if (item->IsEquip())
            panel->MoveToBag(item);
        else
            panel->MoveToSlot(item);
    }
    gameObject().SetActive(false);
}

void EquipmentInfo::OnClose() {
    widgets::Click();
    gameObject().SetActive(false);
}

// Repeats the checks on the balance and the level at the moment of the tap, and returns before any
// payment if one fails. The price is the one last stored by UpdatePriceUpgrade.
void EquipmentInfo::OnLevelUp() {
    GemCurrency* gems = GemCurrency::Instance();
    EquipmentItem* item = Item();
    if (!gems || !item) return;
    if (gems->Value() < _priceLevelUp) return;
    const int next = StoredLevel() + 1;
    // An item already at the top costs nothing; the tap only swaps the button for the max level
    // panel.
    if (next > kMaxItemLevel) {
        if (_buttonUpgrade) _buttonUpgrade->gameObject().SetActive(false);
        widgets::Show(_maxLevelPanel, true);
        return;
    }
    if (auto* audio = AudioManager::Get()) audio->PlayDecrementGem();
    {
        // The gems and the level are paid and stored together.
        Saves& saves = Saves::Get();
        auto batch = saves.Batch();
        gems->Decrement(_priceLevelUp);
        saves.AddInt(Inventory::LevelKey(_uniqueId), next);
    }
    // Comes after the batch has closed, because UpdateViewGlobalReward and the large tile read the
    // level back from the save store.
    widgets::SetText(_level, LevelText(next));
    UpdateViewGlobalReward();
    if (engine::Text* lower = _minGlobalRewardCount.Get()) {
        widgets::PunchLabel(*lower, 0.4f);
        widgets::TintLabel(*lower, {0, 1, 0, 1});
    }
    if (EquipmentPanel* panel = _equipmentPanel.Get()) panel->CheckAbilities();
    item->UpdateLevel();
    if (auto* large = _equipmentInfoItem.Get()) large->UpdateLevel();
    // Prices the following step first, then tests the remaining gems against it. When `next`
    // equals kMaxItemLevel, the level test in UpdateButton turns the button off whatever the
    // balance.
    UpdatePriceUpgrade(next);
    UpdateButton(next);
}

}  // namespace game
