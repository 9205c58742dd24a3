#include "battle/EnemieAnimator.hpp"

#include "battle/Enemie.hpp"

namespace game {

// Back to the castle's pool.
void EnemieAnimator::DeathEffect() {
    if (auto* unit = _unit.Get()) unit->gameObject().SetActive(false);
}

}  // namespace game
