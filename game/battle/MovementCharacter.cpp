/*
 * Archives a warrior's walking fields through the shared base and works out its walking speed with
 * the equipment bonus.
 */
#include "battle/MovementCharacter.hpp"

#include "battle/UnitAnimator.hpp"
#include "equipment/AbilitieManager.hpp"

namespace game {

void MovementCharacter::Serialize(engine::Archive& a) {
    SerializeWalk(a, [] {});
}

float MovementCharacter::WalkSpeed() const {
    const AbilitieManager* bonus = AbilitieManager::Get();
    // In percent, 0 without a manager: a speed of 2 with 25 gives 2.5.
    const float precent = bonus ? bonus->GetSpeedPrecent() : 0;
    return _movementSpeed + _movementSpeed * precent / 100;
}

}  // namespace game
