#pragma once

#include "engine/Component.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "equipment/Equipment.hpp"

namespace game {

class BoxOpenCanvas;

// The tile a chest reveals: the entry's icon over its rarity's background. The chest screen keeps
// one as its reveal tile and collects copies of it.
class BoxItem : public engine::Component {
  public:
    RR_COMPONENT(BoxItem)
    void UpdateView(const EquipmentData& equipmentData);
    // The rarity last shown, for the screens and tests that read the tiles back.
    RarityEquipment GetRarity() const { return RarityEquipment(_shownRarity); }
    const std::string& GetIcon() const { return _iconName; }
    void Serialize(engine::Archive& a) override;

  private:
    engine::Handle<BoxOpenCanvas> _boxOpenCanvas;
    engine::Handle<engine::Image> _background;
    engine::Handle<engine::Image> _icon;
    engine::Handle<engine::Text> _count;  // authored, never written
    // What the tile shows; plain fields, so a copy of the tile knows it too.
    int _shownRarity = 0;
    std::string _iconName;
};

}  // namespace game
