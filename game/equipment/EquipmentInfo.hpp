#pragma once

#include <string>
#include <vector>

#include "engine/Component.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "equipment/Equipment.hpp"

namespace game {

class AbilitieItem;
class AnimationWindow;
class CustomButton;
class EquipmentItem;
class EquipmentPanel;

// The large tile of the information window.
class EquipmentInfoItem : public engine::Component {
  public:
    RR_COMPONENT(EquipmentInfoItem)
    void UpdateView(const EquipmentItem& item, const std::string& icon,
                    const std::string& typeIcon);
    void UpdateLevel();
    void Serialize(engine::Archive& a) override;

  private:
    engine::Handle<engine::Image> _background, _icon, _typeIcon;
    engine::Handle<engine::Text> _level;
    std::string _uniqueId;
};

// The information window of one item: rarity, level, global reward range, bonuses, wear or take
// off, and level up for gems. It holds the item by its unique id: the screen may rebuild every
// tile while the window is open.
class EquipmentInfo : public engine::Component {
  public:
    RR_COMPONENT(EquipmentInfo)

    void OnOpen(EquipmentItem* item, const std::string& icon);
    void OnClose();
    void OnEquip();
    void OnLevelUp();
    void UpdateView();
    void UpdatePriceUpgrade(int level);
    void UpdateButton(int level);
    void UpdateViewGlobalReward();
    void UpdateAbilities();

    void SetRarityEquipment(RarityEquipment r) { _rarityEquipment = r; }
    void SetTypeEquipment(TypeEquipment t) { _typeEquipment = t; }
    void SetEquipmentItem(const EquipmentItem* item);
    const std::string& GetUniqueId() const { return _uniqueId; }
    int GetPriceLevelUp() const { return _priceLevelUp; }

    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;

  private:
    // The item's live tile, or null once it is gone (merged away, or rebuilt and not found).
    EquipmentItem* Item() const;
    int StoredLevel() const;

    engine::Handle<engine::Text> _name, _type, _rarity, _level, _buttonEquip, _minGlobalRewardCount,
        _maxGlobalRewardCount, _price;
    engine::Handle<engine::Image> _typeIcon, _background;
    engine::Handle<EquipmentInfoItem> _equipmentInfoItem;
    engine::Handle<EquipmentPanel> _equipmentPanel;
    std::vector<engine::Handle<AbilitieItem>> _abilitieItems;
    engine::Handle<AnimationWindow> _animationWindow;
    int _initPriceLevelUp = 10;
    int _priceLevelUp = 10;
    engine::Handle<CustomButton> _buttonUpgrade;
    engine::Handle<engine::GameObject> _maxLevelPanel;
    engine::Handle<engine::Button> _equipButton, _levelUpButton, _closeButton;
    RarityEquipment _rarityEquipment = RarityEquipment::common;
    TypeEquipment _typeEquipment = TypeEquipment::arm_1;
    std::string _uniqueId;
    std::vector<engine::Subscription> _subscriptions;
};

}  // namespace game
