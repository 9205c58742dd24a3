#pragma once

#include <vector>

#include "engine/Component.hpp"
#include "engine/ui/Button.hpp"
#include "equipment/EquipmentItem.hpp"

namespace game {

class EquipmentPanel;

// The merge selection list: every tile of the equipment screen, to pick a merge base from.
class SelectMergeEquipment : public engine::Component {
  public:
    RR_COMPONENT(SelectMergeEquipment)

    void OnOpen();
    void OnClose();
    // Shows the list over the screen's current tiles, without the click (back from the merge
    // screen, or after a claim).
    void ShowList();
    void Sorting(int indexType);
    void SortingAll();
    void SortingToType(TypeEquipment type);
    // Exactly the tiles of that tile's type, worn or not.
    void SortToType(EquipmentItem* item);
    void SortingToRare();
    void MoveFocus(engine::GameObject* button);
    engine::GameObject* GetContainer() const { return _selectMergeContainer.Get(); }

    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;

  private:
    EquipmentItems& Tiles();

    engine::Handle<EquipmentPanel> _equipmentPanel;
    engine::Handle<engine::GameObject> _equipmentContainer, _selectMergeContainer, _focus;
    std::vector<engine::Handle<engine::Button>> _sortingButtons;
    engine::Handle<engine::Button> _closeButton;
    int _lastSortingIndex = -1;
    std::vector<engine::Subscription> _subscriptions;
};

}  // namespace game
