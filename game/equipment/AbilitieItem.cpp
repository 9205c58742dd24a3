/*
 * Fills one bonus row with its percentage and localized name, and sets its lock.
 */
#include "equipment/AbilitieItem.hpp"

#include "equipment/EquipmentRules.hpp"
#include "equipment/Widgets.hpp"

namespace game {

void AbilitieItem::Serialize(engine::Archive& a) {
    a("_precent", _precent);
    a("_name", _name);
    a("_lockPanel", _lockPanel);
    a("_rarity", _rarity);
}

void AbilitieItem::UpdateView(const Abilities& data, RarityEquipment rarity) {
    widgets::SetText(_precent, PrecentText(data.Precent));
    widgets::SetText(_name, widgets::Localized(data.AbilitiesData.KeyName));
    // Compares in enum order: a rarity equal to the row's own already lifts the lock.
    widgets::Show(_lockPanel, rarity < _rarity);
}

}  // namespace game
