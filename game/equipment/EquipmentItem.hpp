#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Component.hpp"
#include "engine/Event.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/PointerEvent.hpp"
#include "engine/ui/Text.hpp"
#include "equipment/Equipment.hpp"

namespace game {

class EquipmentInfo;
class EquipmentSlot;
class MergeEquipment;
class MergeViewItemController;
class SelectMergeEquipment;

// The type badges: one picture per type in each rarity's colour.
struct EquipmentTypeData {
    // "equipment/type_<type>_<rarity>"; empty for a value outside the enumerations.
    static std::string GetIcon(TypeEquipment type, RarityEquipment rarity);
    // The localized "weapon", "armor" or "helmet"; empty for a value outside 0..3.
    static std::string GetTypeName(TypeEquipment type);
};

// The localized rarity name; empty for a value outside 0..4.
std::string GetRarityName(RarityEquipment rarity);

// One owned item on screen. The equipment screen builds the tiles from the store each time it
// opens, so any tile may be destroyed by the next opening: whatever outlives a tap keeps the
// item's unique id, not the tile.
class EquipmentItem : public engine::Component, public engine::IPointerClickHandler {
  public:
    RR_COMPONENT(EquipmentItem)

    // Raised with the tile when it is taken as merge material.
    engine::Event<EquipmentItem*> MergeEquipmed;

    // Set by the screen that creates the tile, before Init.
    void Setup(int id, const std::string& uniqueId, const EquipmentData& data,
               const EquipmentViewData& view, bool isMerge);
    void Init();
    void UpdateView();
    void UpdateLevel();
    // The tap: merge candidate, merge selection or the information window, by state.
    void OnOpenInfo();
    void OnPointerClick(const engine::PointerEvent&) override { OnOpenInfo(); }

    int Id() const { return _id; }
    const std::string& UniqueId() const { return _uniqueId; }
    const EquipmentData* GetEquipmentData() const { return _equipmentData; }
    const EquipmentViewData* GetEquipmentViewData() const { return _equipmentViewData; }
    RarityEquipment GetRarityEquipment() const { return _rarityEquipment; }
    TypeEquipment GetTypeEquipment() const { return _typeEquipment; }
    const std::string& GetNameSkin() const { return _nameSkin; }
    std::string GetIcon() const { return _equipmentData ? _equipmentData->Icon : std::string(); }
    bool IsEquip() const { return _isEquip; }
    bool IsMerge() const { return _isMerge; }
    bool IsMergeSelect() const { return _isMergeSelect; }
    bool IsMergeEqip() const { return _isMergeEqip; }
    void SetIsMerge(bool value) { _isMerge = value; }
    void SetIsMergeSelect(bool value) { _isMergeSelect = value; }
    void SetIsMergeEqip(bool value) { _isMergeEqip = value; }
    EquipmentSlot* GetEquipmentSlot() const;
    // Worn in `slot`, or back in the bag with null.
    void SetEquipmentSlot(EquipmentSlot* slot);
    MergeViewItemController* GetMergeViewItemController() const;
    void SetEquipmentInfo(EquipmentInfo* info);
    void SetMergeEquipment(MergeEquipment* merge);
    void SetSelectMergeEquipment(SelectMergeEquipment* select);

    void Serialize(engine::Archive& a) override;

  private:
    engine::Handle<engine::Image> _background, _icon, _typeIcon;
    engine::Handle<engine::Text> _level;
    engine::Handle<MergeViewItemController> _mergeViewItemController;
    engine::Handle<EquipmentInfo> _equipmentInfo;
    engine::Handle<MergeEquipment> _mergeEquipment;
    engine::Handle<SelectMergeEquipment> _selectMergeEquipment;
    engine::Handle<EquipmentSlot> _equipmentSlot;
    // Catalogue rows live as long as the engine.
    const EquipmentData* _equipmentData = nullptr;
    const EquipmentViewData* _equipmentViewData = nullptr;
    TypeEquipment _typeEquipment = TypeEquipment::arm_1;
    RarityEquipment _rarityEquipment = RarityEquipment::common;
    std::string _nameSkin;
    bool _isEquip = false;
    bool _isMerge = false;
    bool _isMergeSelect = false;
    bool _isMergeEqip = false;
    int _id = -1;
    std::string _uniqueId;
};

using EquipmentItems = std::vector<engine::Handle<EquipmentItem>>;

// Stable sort by rarity, then catalogue id, both ascending; then the tiles are laid out in
// reverse, so each container shows the highest rarity first. Dead tiles are dropped.
void SortTilesToRare(EquipmentItems& items);
// Every tile not worn is shown when its type is `type` and hidden otherwise.
void ShowTilesOfType(const EquipmentItems& items, TypeEquipment type);
// The marker takes the button's horizontal position and keeps its own height.
void MoveFocusTo(engine::GameObject* focus, engine::GameObject* button);
// The same for button `index` of a filter row, if there is one.
void FocusButton(engine::GameObject* focus,
                 const std::vector<engine::Handle<engine::Button>>& buttons, size_t index);
// Filter button `indexType + 1` of a row: −1 runs `all`; 0 to 3 show arm_1, arm_2, hat or body
// (ShowTilesOfType, then SortTilesToRare) and move the marker to the button; another index
// does nothing.
void FilterTiles(int indexType, EquipmentItems& items, engine::GameObject* focus,
                 const std::vector<engine::Handle<engine::Button>>& buttons,
                 const std::function<void()>& all);

}  // namespace game
