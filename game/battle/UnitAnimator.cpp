#include "battle/UnitAnimator.hpp"

#include "battle/AttackCharacter.hpp"
#include "battle/Character.hpp"
#include "battle/MovementCharacter.hpp"

namespace game {

void UnitAnimator::Serialize(engine::Archive& a) {
    SerializeParts(a, "_movementCharacter");
}

void UnitAnimator::DeathEffect() {
    if (auto* unit = _unit.Get()) engine().Destroy(&unit->gameObject());
}

}  // namespace game
