#pragma once

#include <string>

#include "engine/Component.hpp"
#include "engine/Event.hpp"
#include "equipment/Equipment.hpp"

namespace game {

class EquipmentItem;
class EquipmentPanel;

// One place on the commander that wears a tile of one type; its number keys
// "equipment_slot_{0}".
class EquipmentSlot : public engine::Component {
  public:
    RR_COMPONENT(EquipmentSlot)

    engine::Event<> Added;
    engine::Event<> Removed;

    // Wears the tile: a tile already worn here goes to the bag first. A locked slot, or a tile
    // of another type, is refused.
    void Add(EquipmentItem* item);
    // Takes the tile off into `parent` (when given) and frees the slot's key.
    void Remove(EquipmentItem* item, engine::GameObject* parent);
    // Writes the worn tile's unique id, or the empty text, under the slot's key.
    void SaveItem();
    // Lets go of its tile without touching the store, for a tile the screen is about to rebuild.
    void Forget();

    EquipmentItem* GetEquipmentItem() const;
    bool IsAdd() const { return _isAdd; }
    bool IsLock() const { return _isLock; }
    int Id() const { return _id; }
    TypeEquipment GetTypeEquipment() const { return _typeEquipment; }

    void Serialize(engine::Archive& a) override;

  private:
    int _id = 0;
    TypeEquipment _typeEquipment = TypeEquipment::arm_1;
    engine::Handle<engine::GameObject> _paretnContainer;
    engine::Handle<EquipmentPanel> _equipmentPanel;
    engine::Handle<EquipmentItem> _equipmentItem;
    bool _isAdd = false;
    bool _isLock = false;
    engine::Handle<engine::GameObject> _lockIcon;
};

}  // namespace game
