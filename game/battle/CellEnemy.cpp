/*
 * Reads and writes a guard post's marker, taken flag, health and damage.
 */
#include "battle/CellEnemy.hpp"
#include "foundation/ContentRanges.hpp"

namespace game {

void CellEnemy::Serialize(engine::Archive& a) {
    a("_cell", _cell);
    a("_isAdd", _isAdd);
    a("Health", Health, ranges::kHealth);
    a("Damage", Damage, ranges::kDamage);
}

}  // namespace game
