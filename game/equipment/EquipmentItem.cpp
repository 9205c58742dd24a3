/*
 * Runs one item tile: its pictures and level text, its reaction to a tap, and the sorting and
 * filtering of lists of such tiles. The creator calls Setup, hands over the windows through the
 * setters, then calls Init, which takes type and skin from the catalogue row and draws the tile. A
 * tap later branches on the merge flags, so the same tile can join a merge, open the merge window
 * or open the information window. FilterTiles ties the free functions together: it shows by type,
 * sorts, then moves the marker of the filter row.
 */
#include "equipment/EquipmentItem.hpp"

#include <algorithm>

#include "engine/Debug.hpp"
#include "engine/ui/RectTransform.hpp"
#include "equipment/EquipmentInfo.hpp"
#include "equipment/EquipmentSlot.hpp"
#include "equipment/Inventory.hpp"
#include "equipment/MergeEquipment.hpp"
#include "equipment/SelectMergeEquipment.hpp"
#include "equipment/Widgets.hpp"
#include "foundation/AudioManager.hpp"
#include "foundation/Saves.hpp"

namespace game {

std::string EquipmentTypeData::GetIcon(TypeEquipment type, RarityEquipment rarity) {
    const std::string_view t = TypeName(type), r = RarityName(rarity);
    if (t.empty() || r.empty()) return {};
    return "equipment/type_" + std::string(t) + "_" + std::string(r);
}

std::string EquipmentTypeData::GetTypeName(TypeEquipment type) {
    switch (type) {
        case TypeEquipment::arm_1:
        case TypeEquipment::arm_2:
            return widgets::Localized("weapon");
        case TypeEquipment::body:
            return widgets::Localized("armor");
        case TypeEquipment::hat:
            return widgets::Localized("helmet");
    }
    return {};
}

std::string GetRarityName(RarityEquipment rarity) {
    const std::string_view name = RarityName(rarity);
    return name.empty() ? std::string() : widgets::Localized(std::string(name));
}

void EquipmentItem::Serialize(engine::Archive& a) {
    a("_background", _background);
    a("_icon", _icon);
    a("_typeIcon", _typeIcon);
    a("_level", _level);
    a("_mergeViewItemController", _mergeViewItemController);
    a.State("_id", _id);
    a.State("_uniqueId", _uniqueId);
    // Type and rarity go out as names through temporary strings, so this call cannot set the two
    // enum fields; Setup and Init fill them.
    a.State("_typeEquipment", std::string(game::TypeName(_typeEquipment)));
    a.State("_rarityEquipment", std::string(game::RarityName(_rarityEquipment)));
    a.State("_nameSkin", _nameSkin);
    a.State("_isEquip", _isEquip);
    a.State("_isMerge", _isMerge);
    a.State("_isMergeSelect", _isMergeSelect);
    a.State("_isMergeEqip", _isMergeEqip);
}

void EquipmentItem::Setup(int id, const std::string& uniqueId, const EquipmentData& data,
                          const EquipmentViewData& view, bool isMerge) {
    _id = id;
    _uniqueId = uniqueId;
    // Only the addresses are kept, so both rows must outlive the tile. Rarity is taken here from
    // the view, while type and skin wait for Init.
    _equipmentData = &data;
    _equipmentViewData = &view;
    _rarityEquipment = view.Rarity;
    _isMerge = isMerge;
}

void EquipmentItem::Init() {
    // Without a Setup before it there is no catalogue row, and the tile stays undrawn.
    if (!_equipmentData) return;
    _typeEquipment = _equipmentData->Type;
    _nameSkin = _equipmentData->NameSkin;
    UpdateView();
}

void EquipmentItem::UpdateView() {
    if (_equipmentViewData) widgets::SetSprite(_background, _equipmentViewData->Background);
    widgets::SetSprite(_icon, GetIcon());
    UpdateLevel();
    // The badge depends on both type and rarity, so Init sets the type before it calls UpdateView.
    widgets::SetSprite(_typeIcon, EquipmentTypeData::GetIcon(_typeEquipment, _rarityEquipment));
}

void EquipmentItem::UpdateLevel() {
    // The level is read from the store on each call and not kept in the tile, so a level change
    // shows only after another call.
    const int level = Inventory(Saves::Get()).Level(_uniqueId);
    // Stored levels start at 0 and shown ones at 1: a stored 4 is written as 5.
    widgets::SetText(_level, widgets::Localized("lvl") + std::to_string(level + 1));
}

void EquipmentItem::OnOpenInfo() {
    // Tested before _isMerge, so a tile with both flags set acts as a merge candidate.
    if (_isMergeSelect) {
        widgets::Click();
        MergeEquipment* merge = _mergeEquipment.Get();
        // A tile already taken is refused here, so a second tap cannot raise MergeEquipmed again.
        // The tap also ends here when the merge has no free place or does not accept this tile.
        if (!merge || !merge->IsCandidate(*this) || _isMergeEqip || merge->GetIsEquipAllSlot())
            return;
        // Set before the markers are updated and the event is raised, so both already see the tile
        // as taken.
        _isMergeEqip = true;
        if (auto* markers = GetMergeViewItemController()) markers->UpdateView(merge->GetBase());
        MergeEquipmed.Raise(this);
        return;
    }
    if (_isMerge) {
        MergeEquipment* merge = _mergeEquipment.Get();
        if (!merge) return;
        _isMergeEqip = true;
        if (auto* select = _selectMergeEquipment.Get()) select->gameObject().SetActive(false);
        merge->OnOpen(this);
        return;
    }
    EquipmentInfo* info = _equipmentInfo.Get();
    if (!info) return;
    // Rarity, type and tile are handed over before the window is activated and opened, so code run
    // by either step finds them set.
    info->SetRarityEquipment(_rarityEquipment);
    info->SetTypeEquipment(_typeEquipment);
    info->SetEquipmentItem(this);
    info->gameObject().SetActive(true);
    info->OnOpen(this, GetIcon());
}

EquipmentSlot* EquipmentItem::GetEquipmentSlot() const {
    return _equipmentSlot.Get();
}

void EquipmentItem::SetEquipmentSlot(EquipmentSlot* slot) {
    _equipmentSlot = engine::Handle<EquipmentSlot>(slot);
    // The flag changes together with the handle; ShowTilesOfType relies on it to leave worn tiles
    // alone.
    _isEquip = slot != nullptr;
}

MergeViewItemController* EquipmentItem::GetMergeViewItemController() const {
    return _mergeViewItemController.Get();
}

void EquipmentItem::SetEquipmentInfo(EquipmentInfo* info) {
    _equipmentInfo = engine::Handle<EquipmentInfo>(info);
}

void EquipmentItem::SetMergeEquipment(MergeEquipment* merge) {
    _mergeEquipment = engine::Handle<MergeEquipment>(merge);
}

void EquipmentItem::SetSelectMergeEquipment(SelectMergeEquipment* select) {
    _selectMergeEquipment = engine::Handle<SelectMergeEquipment>(select);
}

void SortTilesToRare(EquipmentItems& items) {
    // Dead handles must go first, because the comparison and the loop below use each tile without
    // a check.
    std::erase_if(items, [](const engine::Handle<EquipmentItem>& h) { return !h; });
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        // Rarity outweighs id: common 7, legendary 1 and common 2 sort to common 2, common 7,
        // legendary 1, and on screen the legendary one comes first. Copies equal in both keep
        // their order.
        if (a->GetRarityEquipment() != b->GetRarityEquipment())
            return a->GetRarityEquipment() < b->GetRarityEquipment();
        return a->Id() < b->Id();
    });
    // Each tile in list order goes first among its siblings, so the last one ends up on top.
    for (const auto& item : items) item->gameObject().SetSiblingIndex(0);
}

void ShowTilesOfType(const EquipmentItems& items, TypeEquipment type) {
    for (const auto& item : items)
        if (item && !item->IsEquip())
            item->gameObject().SetActive(item->GetTypeEquipment() == type);
}

void MoveFocusTo(engine::GameObject* focus, engine::GameObject* button) {
    if (!focus || !button) return;
    engine::Vec3 p = focus->transform.Position();
    p.x = button->transform.Position().x;
    focus->transform.SetPosition(p);
}

void FocusButton(engine::GameObject* focus,
                 const std::vector<engine::Handle<engine::Button>>& buttons, size_t index) {
    // An index past the row or a dead button leaves the marker where it was.
    if (index < buttons.size() && buttons[index]) MoveFocusTo(focus, &buttons[index]->gameObject());
}

void FilterTiles(int indexType, EquipmentItems& items, engine::GameObject* focus,
                 const std::vector<engine::Handle<engine::Button>>& buttons,
                 const std::function<void()>& all) {
    // The table follows the order of the filter buttons, with hat before body.
    static constexpr TypeEquipment kByIndex[] = {TypeEquipment::arm_1, TypeEquipment::arm_2,
                                                 TypeEquipment::hat, TypeEquipment::body};
    // The callback does the whole job for this index, including the sort and the marker.
    if (indexType == -1) {
        all();
        return;
    }
    // Keeps the index inside the four-entry table, before any tile is touched.
    if (indexType < 0 || indexType > 3) return;
    ShowTilesOfType(items, kByIndex[indexType]);
    SortTilesToRare(items);
    // Button 0 stands for all types, so index 2, the hat, marks button 3.
    FocusButton(focus, buttons, size_t(indexType + 1));
}

}  // namespace game
