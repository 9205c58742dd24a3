/*
 * Runs the screen where a base item and two matching materials are chosen for a merge. Opening it
 * with a base gathers the tiles of the same type, marks which can be used and fills the preview. A
 * tile's merge event puts it into the first free place, and a tap on that place gives it back,
 * with the count and the button following each change. The places and the base are held by unique
 * id and looked up in the equipment panel when needed. Pressing merge only hands the places to the
 * result panel; nothing is written to the inventory here.
 */
#include "equipment/MergeEquipment.hpp"

#include "engine/Debug.hpp"
#include "equipment/EquipmentPanel.hpp"
#include "equipment/EquipmentRules.hpp"
#include "equipment/Inventory.hpp"
#include "equipment/MergedPanel.hpp"
#include "equipment/SelectMergeEquipment.hpp"
#include "equipment/Widgets.hpp"
#include "foundation/AudioManager.hpp"
#include "foundation/Saves.hpp"

namespace game {

void MergeViewItemController::Serialize(engine::Archive& a) {
    a("_equipmentItem", _equipmentItem);
    a("_tryUsePanel", _tryUsePanel);
    a("_shadowPanel", _shadowPanel);
    a("_equipedPanel", _equipedPanel);
    a("_equipMergePanel", _equipMergePanel);
    a.State("_mergeItem", _mergeItem);
}

// Compares the tiles by address first, so the base never counts as its own material.
bool MergeViewItemController::CheckSelect() const {
    const EquipmentItem* item = _equipmentItem.Get();
    const EquipmentItem* base = _mergeItem.Get();
    return item && base && item != base && item->Id() == base->Id() &&
           item->GetRarityEquipment() == base->GetRarityEquipment();
}

void MergeViewItemController::UpdateView(const EquipmentItem* base) {
    // Stored before anything else because CheckSelect below reads it. The cast only fits the
    // handle's type; the base is not changed through it here.
    _mergeItem = engine::Handle<EquipmentItem>(const_cast<EquipmentItem*>(base));
    const EquipmentItem* item = _equipmentItem.Get();
    if (!item || !base) {
        Disable();
        return;
    }
    // A tile already taken as material shows that marker instead of the worn one.
    if (item->IsMergeEqip()) {
        widgets::Show(_equipMergePanel, true);
        widgets::Show(_equipedPanel, false);
        return;
    }
    widgets::Show(_equipMergePanel, false);
    widgets::Show(_equipedPanel, item->IsEquip());
    const bool sameId = item->Id() == base->Id();
    const bool choosable = CheckSelect();
    widgets::Show(_tryUsePanel, choosable);
    if (choosable) {
        widgets::Show(_shadowPanel, false);
    } else if (!item->IsEquip()) {
        // An unworn tile that cannot be material gets the shadow; an unworn base is among these,
        // as CheckSelect is false for it.
        widgets::Show(_shadowPanel, true);
    } else if (sameId) {
        widgets::Show(_shadowPanel, false);
    }
}

void MergeViewItemController::Disable() {
    for (auto* panel : {&_tryUsePanel, &_shadowPanel, &_equipedPanel, &_equipMergePanel})
        widgets::Show(*panel, false);
}

void MergeEquipmentItem::Serialize(engine::Archive& a) {
    a("_mergeEquipment", _mergeEquipment);
    a("_background", _background);
    a("_level", _level);
    a("_icon", _icon);
    a("_typeIcon", _typeIcon);
    a("_shadowPanel", _shadowPanel);
    a.State("_isAdd", _isAdd);
    // The value under this key is the unique id text, not a reference to a tile.
    a.State("_equipmentItem", _uniqueId);
}

void MergeEquipmentItem::SetMergeEquipment(MergeEquipment* merge, bool isBase) {
    _mergeEquipment = engine::Handle<MergeEquipment>(merge);
    _isBase = isBase;
}

// Changes only the mark and the shadow; the callers set or clear the unique id themselves.
void MergeEquipmentItem::SetItem(bool isAdd) {
    _isAdd = isAdd;
    widgets::Show(_shadowPanel, !isAdd);
}

void MergeEquipmentItem::OnRemove() {
    if (!_isAdd || _isBase) return;
    widgets::Click();
    SetItem(false);
    // Copied before clearing, because the screen needs the id to find the tile. The place is
    // already empty when RemoveMergeItem runs.
    const std::string uniqueId = _uniqueId;
    _uniqueId.clear();
    if (MergeEquipment* merge = _mergeEquipment.Get()) merge->RemoveMergeItem(uniqueId);
}

// The view data comes separately from the item so that the preview can show the base's icon with
// the look of the next rarity.
void MergeEquipmentItem::UpdateView(const EquipmentItem& item, const EquipmentViewData& view) {
    widgets::SetSprite(_icon, item.GetIcon());
    UpdateRarityView(view);
    widgets::SetSprite(_typeIcon, EquipmentTypeData::GetIcon(item.GetTypeEquipment(), view.Rarity));
}

void MergeEquipmentItem::UpdateView(const EquipmentItem& item) {
    if (const EquipmentViewData* view = item.GetEquipmentViewData()) UpdateView(item, *view);
}

void MergeEquipmentItem::UpdateRarityView(const EquipmentViewData& view) {
    widgets::SetSprite(_background, view.Background);
}

void MergeEquipmentItem::UpdateLevel(const EquipmentItem& item) {
    // The level is read from the save store by unique id, not from the tile.
    UpdateLevelText(Inventory(Saves::Get()).Level(item.UniqueId()));
}

// Stored levels start at 0 and shown ones at 1, so a stored 4 reads as 5.
void MergeEquipmentItem::UpdateLevelText(int storedLevel) {
    widgets::SetText(_level, widgets::Localized("lvl") + std::to_string(storedLevel + 1));
}

void MergeEquipmentItem::Put(const EquipmentItem& item) {
    _uniqueId = item.UniqueId();
    UpdateView(item);
    UpdateLevel(item);
    SetItem(true);
}

void MergeEquipmentItem::Clear() {
    _uniqueId.clear();
    SetItem(false);
}

void MergeEquipment::Serialize(engine::Archive& a) {
    a("_equipmentPanel", _equipmentPanel);
    a("_selectMergeEquipment", _selectMergeEquipment);
    a("_mergedPanel", _mergedPanel);
    a("_mergeContainer", _mergeContainer);
    a("_selectMergeContainer", _selectMergeContainer);
    a("_items", _items);
    a("_itemFinal", _itemFinal);
    a("_name", _name);
    a("_currentReward", _currentReward);
    a("_newReward", _newReward);
    a("_button", _button);
    a("_notMergeIcon", _notMergeIcon);
    a("_tryMergeIcon", _tryMergeIcon);
    a("_mergeButton", _mergeButton);
    a("_closeButton", _closeButton);
    a.State("_base", _baseUniqueId);
    a.State("_selectedEquipmentItems", _selectedEquipmentItems);
    a.State("_isEquipAllSlot", _isEquipAllSlot);
    a.State("_countEquipItem", _countEquipItem);
}

void MergeEquipment::Awake() {
    widgets::OnClick(_subscriptions, _mergeButton, [this] { OnMerge(); });
    widgets::OnClick(_subscriptions, _closeButton, [this] { OnClose(); });
    // The first place belongs to the base, and the flag passed here is what makes OnRemove ignore
    // taps on it.
    for (size_t i = 0; i < _items.size(); ++i)
        if (MergeEquipmentItem* slot = _items[i].Get()) slot->SetMergeEquipment(this, i == 0);
}

// Looked up on each call, so the result is null when no base is chosen or the panel has no such
// tile.
EquipmentItem* MergeEquipment::GetBase() const {
    EquipmentPanel* panel = _equipmentPanel.Get();
    return panel && !_baseUniqueId.empty() ? panel->FindItem(_baseUniqueId) : nullptr;
}

bool MergeEquipment::IsCandidate(const EquipmentItem& item) const {
    const EquipmentItem* base = GetBase();
    return base && &item != base && item.Id() == base->Id() &&
           item.GetRarityEquipment() == base->GetRarityEquipment();
}

// Starts a fresh choice with `item` as the base; the old count, list and subscriptions are dropped
// before the tiles are gone through.
void MergeEquipment::OnOpen(EquipmentItem* item) {
    EquipmentPanel* panel = _equipmentPanel.Get();
    if (!item || !panel) return;
    widgets::Click();
    gameObject().SetActive(true);
    _baseUniqueId = item->UniqueId();
    _selectedEquipmentItems.clear();
    // Dropped before subscribing again, so that a tile reports to this screen once per choice and
    // not once per opening.
    _tileSubscriptions.clear();
    _countEquipItem = 0;
    _isEquipAllSlot = false;
    engine::GameObject* container = _mergeContainer ? _mergeContainer.Get() : &gameObject();
    for (const auto& tile : panel->GetEquipmentItems()) {
        if (!tile) continue;
        // Tiles of another type can never match the base and are hidden. Those of the same type
        // stay visible even if they cannot be used, with markers showing the difference.
        if (tile->GetTypeEquipment() != item->GetTypeEquipment()) {
            tile->gameObject().SetActive(false);
            continue;
        }
        _tileSubscriptions.push_back(
            tile->MergeEquipmed.Subscribe([this](EquipmentItem* t) { AddToMergeItem(t); }));
        tile->SetIsMergeSelect(true);
        if (auto* markers = tile->GetMergeViewItemController()) markers->UpdateView(item);
        tile->gameObject().SetParent(container, false);
        tile->gameObject().SetActive(true);
        // Collects by entry alone, so the list also holds the base and items of other rarities;
        // IsCandidate is the stricter test.
        if (tile->Id() == item->Id()) _selectedEquipmentItems.push_back(tile);
    }
    UpdateButtonView();
    const EquipmentCatalogue& catalogue = EquipmentCatalogue::Load(engine());
    // For a legendary base this is legendary again, so both reward texts come out the same.
    const RarityEquipment next = MergedRarity(item->GetRarityEquipment());
    if (const EquipmentData* data = item->GetEquipmentData())
        widgets::SetText(_name, widgets::Localized(data->Name));
    widgets::SetText(
        _currentReward,
        PrecentText(catalogue.View(item->GetRarityEquipment()).MinPrecentGlobalReward));
    widgets::SetText(_newReward, PrecentText(catalogue.View(next).MinPrecentGlobalReward));
    if (MergeEquipmentItem* preview = _itemFinal.Get()) {
        preview->UpdateView(*item, catalogue.View(next));
        // Matches the level 0 that Inventory::Merge stores for the new item.
        preview->UpdateLevelText(0);
        preview->SetItem(true);
    }
    for (size_t i = 0; i < _items.size(); ++i) {
        MergeEquipmentItem* slot = _items[i].Get();
        if (!slot) continue;
        // Every place gets the base's pictures first. Clear leaves them in place and puts the
        // shadow over them, so an empty place shows which item it needs.
        slot->UpdateView(*item);
        if (i == 0)
            slot->Put(*item);
        else
            slot->Clear();
    }
    SortingToRare();
}

void MergeEquipment::AddToMergeItem(EquipmentItem* item) {
    if (!item) return;
    // Starts at 1 because place 0 is the base's. The first free place takes the tile.
    for (size_t i = 1; i < _items.size(); ++i) {
        MergeEquipmentItem* slot = _items[i].Get();
        if (!slot || slot->IsAdd()) continue;
        slot->Put(*item);
        ++_countEquipItem;
        // Two materials plus the base make the three items a merge needs.
        _isEquipAllSlot = _countEquipItem == 2;
        UpdateButtonView();
        return;
    }
    // No free place: the tile is not taken after all.
    item->SetIsMergeEqip(false);
    // The markers are refreshed after the flag is reset, since UpdateView reads it to choose which
    // ones to show.
    if (auto* markers = item->GetMergeViewItemController()) markers->UpdateView(GetBase());
}

// Called by a place that has already emptied itself, so only the count, the tile and the button
// are left to put right. One material fewer means the places cannot all be full.
void MergeEquipment::RemoveMergeItem(const std::string& uniqueId) {
    if (_countEquipItem > 0) --_countEquipItem;
    _isEquipAllSlot = false;
    EquipmentPanel* panel = _equipmentPanel.Get();
    if (EquipmentItem* tile = panel ? panel->FindItem(uniqueId) : nullptr) {
        tile->SetIsMergeEqip(false);
        if (auto* markers = tile->GetMergeViewItemController()) markers->UpdateView(GetBase());
    }
    UpdateButtonView();
}

// Finds the tile's place by unique id and empties it through OnRemove, the same path as a tap on
// the place itself.
void MergeEquipment::RemoveMergeItemClickItem(EquipmentItem* item) {
    if (!item) return;
    for (size_t i = 1; i < _items.size(); ++i)
        if (MergeEquipmentItem* slot = _items[i].Get();
            slot && slot->IsAdd() && slot->GetUniqueId() == item->UniqueId())
            slot->OnRemove();
}

void MergeEquipment::UpdateButtonView() {
    // Changes the picture only; the press itself is checked in OnMerge.
    widgets::SetSprite(_button, _isEquipAllSlot ? _tryMergeIcon : _notMergeIcon);
}

// Changes nothing on screen: it looks up the catalogue view for the rarity that the merge would
// give.
const EquipmentViewData* MergeEquipment::UpdateFinalItemView(const EquipmentItem& item) {
    return &EquipmentCatalogue::Load(engine()).View(MergedRarity(item.GetRarityEquipment()));
}

void MergeEquipment::SortingToRare() {
    if (EquipmentPanel* panel = _equipmentPanel.Get()) SortTilesToRare(panel->GetEquipmentItems());
}

// Opens the result panel once both materials are in. The items are merged in the store only when
// that panel is claimed.
void MergeEquipment::OnMerge() {
    widgets::Click();
    if (!_isEquipAllSlot) return;
    EquipmentItem* base = GetBase();
    MergedPanel* result = _mergedPanel.Get();
    if (!base || !result) return;
    std::vector<MergeEquipmentItem*> slots;
    // Empty handles are passed on as null, keeping the order with the base first.
    for (const auto& s : _items) slots.push_back(s.Get());
    result->UpdateView(slots, *UpdateFinalItemView(*base));
    result->Show();
}

// Empties the choice and hides the screen, but leaves the flags and markers on the tiles to the
// caller.
void MergeEquipment::ReleaseTiles() {
    _countEquipItem = 0;
    _isEquipAllSlot = false;
    _tileSubscriptions.clear();
    _selectedEquipmentItems.clear();
    _baseUniqueId.clear();
    // Clear is used instead of OnRemove, which would skip the base and report each material back
    // to this screen.
    for (const auto& s : _items)
        if (s) s->Clear();
    gameObject().SetActive(false);
}

// Leaves without merging: every tile loses its merge flags and markers, including those OnOpen had
// hidden, before the list is shown again.
void MergeEquipment::OnClose() {
    widgets::Click();
    EquipmentPanel* panel = _equipmentPanel.Get();
    ReleaseTiles();
    if (panel)
        for (const auto& tile : panel->GetEquipmentItems()) {
            if (!tile) continue;
            tile->SetIsMergeSelect(false);
            tile->SetIsMergeEqip(false);
            if (auto* markers = tile->GetMergeViewItemController()) markers->Disable();
        }
    if (SelectMergeEquipment* select = _selectMergeEquipment.Get()) select->ShowList();
}

// The tiles need no reset here because MergedPanel::OnClose rebuilds them right after this call.
void MergeEquipment::CloseAfterClaim() {
    ReleaseTiles();
}

}  // namespace game
