#include "battle/EnemieAnimator.hpp"

#include "battle/AttackEnemie.hpp"
#include "battle/Enemie.hpp"
#include "battle/MovementEnemie.hpp"

namespace game {

void EnemieAnimator::Serialize(engine::Archive& a) {
    SerializeParts(a, "_movementEnemie");
}

// Back to the castle's pool.
void EnemieAnimator::DeathEffect() {
    if (auto* unit = _unit.Get()) unit->gameObject().SetActive(false);
}

}  // namespace game
