/*
 * Destroys the warrior's whole game object, if its handle still resolves.
 */
#include "battle/UnitAnimator.hpp"

#include "battle/Character.hpp"

namespace game {

void UnitAnimator::DeathEffect() {
    if (auto* unit = _unit.Get()) engine().Destroy(&unit->gameObject());
}

}  // namespace game
