/*
 * Adds the model reference to the walking fields that the shared base archives.
 */
#include "battle/MovementEnemie.hpp"

#include "battle/EnemieAnimator.hpp"

namespace game {

void MovementEnemie::Serialize(engine::Archive& a) {
    SerializeWalk(a, [&] { a("_model", _model); });
}

}  // namespace game
