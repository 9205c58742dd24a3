#pragma once

#include <string>
#include <vector>

#include "engine/Component.hpp"
#include "engine/Event.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "equipment/EquipmentItem.hpp"
#include "equipment/EquipmentLook.hpp"
#include "equipment/EquipmentSlot.hpp"

namespace game {

class EquipmentInfo;
class MergeEquipment;
class SelectMergeEquipment;

// The equipment screen ("bag"): a tile per owned item, the four slots on the commander, the
// total global reward of the worn items and filters by type. It computes the equipment bonuses
// whenever what is worn, or a worn item's level, changes.
class EquipmentPanel : public engine::Component {
  public:
    RR_COMPONENT(EquipmentPanel)
    static EquipmentPanel* Get();

    // The new total global reward after every computation.
    engine::Event<float> GlobalRewardUpdated;

    void OnOpen();
    void OnClose();
    // Hides the window but leaves camera dragging off, for the merge screens.
    void HideWindow();
    // Rebuilds every tile from the store, puts the worn ones into their slots and recomputes.
    void CreatedItems();
    EquipmentItem* CreateItem(int id, int number, bool isMerge);
    void CheckAbilities();
    void UpdateViewGlobalReward(float precent);
    void AddSkin();
    void MoveToBag(EquipmentItem* item);
    void MoveToSlot(EquipmentItem* item);
    // 0 arm_1, 1 arm_2, 2 hat, 3 body, −1 all.
    void Sorting(int indexType);
    void SortingAll();
    void SortingToType(TypeEquipment type);
    void SortingToRare();
    void MoveFocus(engine::GameObject* button);

    // For a player that is not a person (the autoplay). Wears, per slot, the item with the
    // highest global reward; returns how many slots changed.
    int WearBestItems();
    // Merges the first three items of one entry and rarity below legendary, if any; true when
    // a merge was stored.
    bool MergeWhenPossible();

    // The live tile of an item, or null.
    EquipmentItem* FindItem(const std::string& uniqueId) const;
    EquipmentItems& GetEquipmentItems() { return _equipmentItems; }
    std::vector<EquipmentSlot*> GetEquipmentSlots() const;
    EquipmentSlot* SlotFor(TypeEquipment type) const;
    std::vector<int> SlotNumbers() const;
    engine::GameObject* GetBag() const { return _bag.Get(); }
    float GetLastGlobalRewardValue() const { return _lastGlobalRewardValue; }
    // The battlefield commander's figure registers here when it starts and is dressed at once.
    void SetCommanderAnimator(EquipmentLook* look);
    void PlayClick() const;

    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;
    void Start() override;

  private:
    std::vector<engine::Handle<EquipmentSlot>> _equipmentSlots;
    std::string _itemTemplate;
    engine::Handle<engine::GameObject> _bag;
    engine::Handle<engine::GameObject> _focus;
    std::vector<engine::Handle<engine::Button>> _sortingButtons;
    engine::Handle<EquipmentLook> _commanderAnimator;
    engine::Handle<EquipmentLook> _commanderAnimatorUI;
    engine::Handle<EquipmentInfo> _equipmentInfo;
    engine::Handle<MergeEquipment> _mergeEquipment;
    engine::Handle<SelectMergeEquipment> _selectMergeEquipment;
    engine::Handle<engine::GameObject> _panel;
    engine::Handle<engine::Text> _globalReward;
    engine::Handle<engine::Button> _openButton, _closeButton, _mergeButton;
    int _lastSortingIndex = -1;
    float _lastGlobalRewardValue = 0;
    EquipmentItems _equipmentItems;
    std::vector<engine::Subscription> _subscriptions;
};

}  // namespace game
