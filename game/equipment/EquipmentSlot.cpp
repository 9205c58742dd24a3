/*
 * Puts an item tile into one equipment slot and takes it out, keeping the tile, the slot and the
 * saved key in step. Putting on first clears the slot, then links the tile back to it, moves it
 * under the slot's container, records it, saves and raises the event. Taking off runs the same
 * steps in reverse. The save step reads the slot's own fields, so these must be up to date before
 * it runs.
 */
#include "equipment/EquipmentSlot.hpp"

#include "engine/Debug.hpp"
#include "engine/ui/RectTransform.hpp"
#include "equipment/EquipmentItem.hpp"
#include "equipment/EquipmentPanel.hpp"
#include "equipment/Inventory.hpp"
#include "foundation/Saves.hpp"

namespace game {

namespace {
// Into `parent`, centred, at its origin.
void PlaceIn(EquipmentItem& item, engine::GameObject* parent, bool centred) {
    engine::GameObject& g = item.gameObject();
    if (parent) g.SetParent(parent, false);
    if (auto* rt = g.GetComponent<engine::RectTransform>()) {
        if (centred) {
            rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
        }
        rt->SetAnchoredPosition({0, 0});
    }
    g.transform.localPosition = {0, 0, 0};
}
}  // namespace

void EquipmentSlot::Serialize(engine::Archive& a) {
    a("_id", _id, engine::Between(0, 1000));
    a("_typeEquipment", _typeEquipment);
    a("_paretnContainer", _paretnContainer);
    a("_equipmentPanel", _equipmentPanel);
    a("_isLock", _isLock);
    a("_lockIcon", _lockIcon);
    a.State("_isAdd", _isAdd);
    a.State("_equipmentItem", _equipmentItem);
}

// The flag decides, not the handle: while it is false the slot counts as empty.
EquipmentItem* EquipmentSlot::GetEquipmentItem() const {
    return _isAdd ? _equipmentItem.Get() : nullptr;
}

void EquipmentSlot::Add(EquipmentItem* item) {
    if (_isLock || !item) return;
    if (item->GetTypeEquipment() != _typeEquipment) {
        engine::Debug::LogWarning(gameObject().name() + " takes " +
                                  std::string(game::TypeName(_typeEquipment)) + " items, not " +
                                  item->UniqueId());
        return;
    }
    EquipmentItem* old = GetEquipmentItem();
    // Adding the tile already worn here skips the removal and only places, saves and announces it
    // again.
    if (old && old != item) {
        if (EquipmentPanel* panel = _equipmentPanel.Get())
            panel->MoveToBag(old);
        else
            Remove(old, nullptr);
    }
    item->SetEquipmentSlot(this);
    PlaceIn(*item, _paretnContainer ? _paretnContainer.Get() : &gameObject(), true);
    item->gameObject().SetActive(true);
    _equipmentItem = engine::Handle<EquipmentItem>(item);
    // Both fields are set before SaveItem, which reads them through GetEquipmentItem and would
    // otherwise write the empty text.
    _isAdd = true;
    SaveItem();
    Added.Raise();
}

void EquipmentSlot::Remove(EquipmentItem* item, engine::GameObject* parent) {
    if (!item) return;
    item->SetEquipmentSlot(nullptr);
    if (parent) PlaceIn(*item, parent, false);
    // A tile that is not this slot's leaves the slot and its key alone.
    if (GetEquipmentItem() != item) return;
    // Cleared before saving, so the key gets the empty text.
    _equipmentItem = {};
    _isAdd = false;
    SaveItem();
    Removed.Raise();
}

void EquipmentSlot::SaveItem() {
    EquipmentItem* item = GetEquipmentItem();
    Saves::Get().AddString(Inventory::SlotKey(_id), item ? item->UniqueId() : std::string());
}

void EquipmentSlot::Forget() {
    _equipmentItem = {};
    _isAdd = false;
}

}  // namespace game
