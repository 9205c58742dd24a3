#pragma once

namespace game {

class AttackCharacter;
class AttackEnemie;
class Character;
class Enemie;
class EnemieAnimator;
class MovementCharacter;
class MovementEnemie;
class Projectile;
class ProjectileEnemie;
class UnitAnimator;

// The player's warriors and the castle's enemies are one fighter on two sides. The shared fighter
// parts take their side's classes from here; the field names are the ones content and the
// driver's `get` use.
template <class SelfT, class FoeT, class AttackT, class MovementT, class AnimatorT, class ShotT,
          class DamageT>
struct FighterSideOf {
    using Self = SelfT;
    using Foe = FoeT;
    using Attack = AttackT;
    using Movement = MovementT;
    using Animator = AnimatorT;
    using Shot = ShotT;
    using Damage = DamageT;
};

struct UnitSide : FighterSideOf<Character, Enemie, AttackCharacter, MovementCharacter, UnitAnimator,
                                Projectile, float> {
    static constexpr const char* kMovementField = "_movementCharacter";
    static constexpr const char* kShotName = "Projectile";
};

struct EnemieSide : FighterSideOf<Enemie, Character, AttackEnemie, MovementEnemie, EnemieAnimator,
                                  ProjectileEnemie, double> {
    static constexpr const char* kMovementField = "_movementEnemie";
    static constexpr const char* kShotName = "ProjectileEnemie";
};

}  // namespace game
