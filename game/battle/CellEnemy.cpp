#include "battle/CellEnemy.hpp"

namespace game {

void CellEnemy::Serialize(engine::Archive& a) {
    a("_cell", _cell);
    a("_isAdd", _isAdd);
    a("Health", Health);
    a("Damage", Damage);
}

}  // namespace game
