#include "battle/Character.hpp"

#include "battle/BattleManager.hpp"
#include "battle/MovementCharacter.hpp"

namespace game {

void Character::Serialize(engine::Archive& a) {
    SerializeLife(a);
    a("_model", _model);
    a("_battleManager", _battleManager);
}

// The barrack sets the maximum right after creating the unit, before this runs.
void Character::Start() {
    _currentHealth = _maxHeath;
}

}  // namespace game
