/*
 * Fills one tile with an icon and the background for its rarity, and keeps the rarity as an int
 * for serialization and for sorting by the owning panel.
 */
#include "equipment/OpenEquipmentItem.hpp"

namespace game {

void OpenEquipmentItem::Serialize(engine::Archive& a) {
    a("_icon", _icon);
    a("_background", _background);
    a("_raritySprites", _raritySprites);
    a("_rarityEquipment", _rarityEquipment);
}

void OpenEquipmentItem::UpdateView(RarityEquipment rarity, const std::string& icon) {
    _rarityEquipment = int(rarity);
    if (_icon) _icon->sprite = icon;
    // A rarity beyond the sprite list leaves the background as it was.
    if (_background && size_t(rarity) < _raritySprites.size())
        _background->sprite = _raritySprites[size_t(rarity)];
}

}  // namespace game
