#pragma once

#include <array>
#include <string>

#include "engine/Component.hpp"
#include "engine/ui/Image.hpp"
#include "equipment/Equipment.hpp"

namespace game {

// One tile of the new-equipment panel: an entry's icon on its rarity's background.
class OpenEquipmentItem : public engine::Component {
  public:
    RR_COMPONENT(OpenEquipmentItem)
    void UpdateView(RarityEquipment rarity, const std::string& icon);
    RarityEquipment GetRarity() const { return RarityEquipment(_rarityEquipment); }
    void Serialize(engine::Archive& a) override;

  private:
    engine::Handle<engine::Image> _icon;
    engine::Handle<engine::Image> _background;
    std::array<std::string, kRarityCount> _raritySprites;  // backgrounds, in rarity order
    int _rarityEquipment = 0;
};

}  // namespace game
