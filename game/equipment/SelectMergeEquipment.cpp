/*
 * Runs the merge selection list on the equipment screen's own tiles instead of copies. Opening
 * hides that screen, moves its tiles into this container in merge mode and shows them sorted by
 * rarity; the buttons then filter by type. Closing hands control back to the equipment screen,
 * whose OnOpen rebuilds the tiles. The tile list is fetched from the panel on each use, so nothing
 * here holds on to old tiles.
 */
#include "equipment/SelectMergeEquipment.hpp"

#include "equipment/EquipmentPanel.hpp"
#include "equipment/Widgets.hpp"

namespace game {

void SelectMergeEquipment::Serialize(engine::Archive& a) {
    a("_equipmentPanel", _equipmentPanel);
    a("_equipmentContainer", _equipmentContainer);
    a("_selectMergeContainer", _selectMergeContainer);
    a("_focus", _focus);
    a("_sortingButtons", _sortingButtons);
    a("_closeButton", _closeButton);
    a.State("_lastSortingIndex", _lastSortingIndex);
}

void SelectMergeEquipment::Awake() {
    // Button 0 passes -1, which stands for all types, button 1 passes 0, and so on; the button
    // order must therefore match the type order.
    for (size_t i = 0; i < _sortingButtons.size(); ++i)
        widgets::OnClick(_subscriptions, _sortingButtons[i], [this, i] { Sorting(int(i) - 1); });
    widgets::OnClick(_subscriptions, _closeButton, [this] { OnClose(); });
}

// Returns a reference, so a missing panel needs a real list to refer to; it is emptied on each
// call in case a caller has added to it.
EquipmentItems& SelectMergeEquipment::Tiles() {
    static EquipmentItems none;
    none.clear();
    EquipmentPanel* panel = _equipmentPanel.Get();
    return panel ? panel->GetEquipmentItems() : none;
}

void SelectMergeEquipment::OnOpen() {
    widgets::Click();
    if (EquipmentPanel* panel = _equipmentPanel.Get()) panel->HideWindow();
    ShowList();
}

void SelectMergeEquipment::ShowList() {
    gameObject().SetActive(true);
    // Falls back to this object when no container is assigned.
    engine::GameObject* container =
        _selectMergeContainer ? _selectMergeContainer.Get() : &gameObject();
    for (const auto& item : Tiles()) {
        if (!item) continue;
        item->SetIsMerge(true);
        item->gameObject().SetParent(container, false);
        item->gameObject().SetActive(true);
    }
    // Each opening starts unfiltered, whatever filter was used last.
    SortingAll();
}

void SelectMergeEquipment::OnClose() {
    widgets::Click();
    gameObject().SetActive(false);
    // The screen rebuilds its tiles from the store: worn ones in their slots, the rest in the bag.
    if (EquipmentPanel* panel = _equipmentPanel.Get()) panel->OnOpen();
}

void SelectMergeEquipment::Sorting(int indexType) {
    widgets::Click();
    _lastSortingIndex = indexType;
    FilterTiles(indexType, Tiles(), _focus.Get(), _sortingButtons, [this] { SortingAll(); });
}

void SelectMergeEquipment::SortingAll() {
    // Keeps the stored index in step with the focus, which goes back to button 0.
    _lastSortingIndex = -1;
    // Worn tiles are left as they are: ShowList has switched them on, but one hidden by a filter
    // is not brought back here.
    for (const auto& item : Tiles())
        if (item && !item->IsEquip()) item->gameObject().SetActive(true);
    FocusButton(_focus.Get(), _sortingButtons, 0);
    SortingToRare();
}

void SelectMergeEquipment::SortingToType(TypeEquipment type) {
    ShowTilesOfType(Tiles(), type);
    SortingToRare();
}

// Only filters: order, focus and the stored index stay unchanged, unlike in Sorting.
void SelectMergeEquipment::SortToType(EquipmentItem* item) {
    if (!item) return;
    for (const auto& tile : Tiles())
        if (tile)
            tile->gameObject().SetActive(tile->GetTypeEquipment() == item->GetTypeEquipment());
}

void SelectMergeEquipment::SortingToRare() {
    SortTilesToRare(Tiles());
}

void SelectMergeEquipment::MoveFocus(engine::GameObject* button) {
    MoveFocusTo(_focus.Get(), button);
}

}  // namespace game
