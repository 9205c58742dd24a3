#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/Component.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/PointerEvent.hpp"
#include "engine/ui/Text.hpp"
#include "equipment/EquipmentItem.hpp"
#include "equipment/SelectMergeEquipment.hpp"

namespace game {

class EquipmentPanel;
class MergeEquipment;
class MergedPanel;

// The markers on one tile while a merge base is chosen.
class MergeViewItemController : public engine::Component {
  public:
    RR_COMPONENT(MergeViewItemController)
    // `base` is the merge base; null hides every marker.
    void UpdateView(const EquipmentItem* base);
    // Same catalogue entry and rarity as the base, and not the base itself.
    bool CheckSelect() const;
    void Disable();
    void Serialize(engine::Archive& a) override;

  private:
    engine::Handle<EquipmentItem> _equipmentItem;
    engine::Handle<engine::GameObject> _tryUsePanel, _shadowPanel, _equipedPanel, _equipMergePanel;
    engine::Handle<EquipmentItem> _mergeItem;
};

// One of the three places of the merge screen: 0 the base, 1 and 2 the material; also the
// preview of the result. It holds its item by unique id.
class MergeEquipmentItem : public engine::Component, public engine::IPointerClickHandler {
  public:
    RR_COMPONENT(MergeEquipmentItem)
    void SetItem(bool isAdd);
    // The tap: gives the material back. The base's place cannot be emptied.
    void OnRemove();
    void OnRemoveAll() {}
    void OnPointerClick(const engine::PointerEvent&) override { OnRemove(); }
    void UpdateView(const EquipmentItem& item, const EquipmentViewData& view);
    void UpdateView(const EquipmentItem& item);
    void UpdateRarityView(const EquipmentViewData& view);
    void UpdateLevel(const EquipmentItem& item);
    void UpdateLevelText(int storedLevel);
    void Put(const EquipmentItem& item);
    void Clear();
    bool IsAdd() const { return _isAdd; }
    const std::string& GetUniqueId() const { return _uniqueId; }
    void SetMergeEquipment(MergeEquipment* merge, bool isBase);
    void Serialize(engine::Archive& a) override;

  private:
    engine::Handle<MergeEquipment> _mergeEquipment;
    engine::Handle<engine::Image> _background, _icon, _typeIcon;
    engine::Handle<engine::Text> _level;
    engine::Handle<engine::GameObject> _shadowPanel;
    bool _isAdd = false;
    bool _isBase = false;
    std::string _uniqueId;
};

// The merge screen: the base and two material places, the preview of the result and the
// totals before and after.
class MergeEquipment : public engine::Component {
  public:
    RR_COMPONENT(MergeEquipment)

    void OnOpen(EquipmentItem* item);
    void OnClose();
    void OnMerge();
    void AddToMergeItem(EquipmentItem* item);
    void RemoveMergeItem(const std::string& uniqueId);
    void RemoveMergeItemClickItem(EquipmentItem* item);
    void UpdateButtonView();
    const EquipmentViewData* UpdateFinalItemView(const EquipmentItem& item);
    void SortingToRare();
    // After a claim: the merge screen is left without giving anything back.
    void CloseAfterClaim();

    // Can `item` be material for the current base?
    bool IsCandidate(const EquipmentItem& item) const;
    EquipmentItem* GetBase() const;
    SelectMergeEquipment* GetSelectMergeEquipment() const { return _selectMergeEquipment.Get(); }
    const std::string& GetBaseUniqueId() const { return _baseUniqueId; }
    const EquipmentItems& GetSelectedEquipmentItems() const { return _selectedEquipmentItems; }
    bool GetIsEquipAllSlot() const { return _isEquipAllSlot; }
    int GetCountEquipItem() const { return _countEquipItem; }
    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;

  private:
    void ReleaseTiles();

    engine::Handle<EquipmentPanel> _equipmentPanel;
    engine::Handle<SelectMergeEquipment> _selectMergeEquipment;
    engine::Handle<MergedPanel> _mergedPanel;
    engine::Handle<engine::GameObject> _mergeContainer, _selectMergeContainer;
    std::vector<engine::Handle<MergeEquipmentItem>> _items;
    engine::Handle<MergeEquipmentItem> _itemFinal;
    engine::Handle<engine::Text> _name, _currentReward, _newReward;
    engine::Handle<engine::Image> _button;
    std::string _notMergeIcon, _tryMergeIcon;
    engine::Handle<engine::Button> _mergeButton, _closeButton;
    std::string _baseUniqueId;
    EquipmentItems _selectedEquipmentItems;
    bool _isEquipAllSlot = false;
    int _countEquipItem = 0;
    std::vector<engine::Subscription> _subscriptions;
    std::vector<engine::Subscription> _tileSubscriptions;
};

}  // namespace game
