#pragma once

#include "engine/Component.hpp"
#include "engine/ui/Text.hpp"
#include "equipment/Equipment.hpp"

namespace game {

// One bonus row: "+5%" and the bonus name, under a lock below the row's rarity.
class AbilitieItem : public engine::Component {
  public:
    RR_COMPONENT(AbilitieItem)
    void UpdateView(const Abilities& data, RarityEquipment rarity);
    void Serialize(engine::Archive& a) override;

  private:
    engine::Handle<engine::Text> _precent, _name;
    engine::Handle<engine::GameObject> _lockPanel;
    RarityEquipment _rarity = RarityEquipment::uncommon;
};

}  // namespace game
