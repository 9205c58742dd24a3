/*
 * Puts a catalogue entry on a chest tile: the entry's own icon over the background that the
 * catalogue gives for its rarity.
 */
#include "equipment/BoxItem.hpp"

#include "engine/Engine.hpp"
#include "equipment/BoxOpenCanvas.hpp"

namespace game {

void BoxItem::Serialize(engine::Archive& a) {
    a("_boxOpenCanvas", _boxOpenCanvas);
    a("_background", _background);
    a("_icon", _icon);
    a("_count", _count);
    a("_shownRarity", _shownRarity);
    a("_iconName", _iconName);
}

void BoxItem::UpdateView(const EquipmentData& equipmentData) {
    const EquipmentCatalogue& catalogue = EquipmentCatalogue::Load(engine());
    // Recorded whether or not the images are set, so GetRarity and GetIcon answer without them.
    _shownRarity = int(equipmentData.Rarity);
    _iconName = equipmentData.Icon;
    if (_icon) _icon->sprite = equipmentData.Icon;
    if (_background) _background->sprite = catalogue.View(equipmentData.Rarity).Background;
}

}  // namespace game
