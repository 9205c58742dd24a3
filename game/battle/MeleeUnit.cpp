/*
 * Runs a close-range warrior each frame: the nearest enemy comes first, then the castle, and with
 * neither to fight it stands. Walking and striking both wait until GetIsAttack is false.
 */
#include "battle/MeleeUnit.hpp"

#include "battle/Enemie.hpp"
#include "battle/EnemyCastle.hpp"
#include "battle/MovementCharacter.hpp"

namespace game {

namespace {
constexpr float kReach = 0.5f;
constexpr float kCastleReach = 1.0f;
}  // namespace

void MeleeUnit::Serialize(engine::Archive& a) {
    Character::Serialize(a);
    a("_isAttackCastle", _isAttackCastle);
    // Only written: the target is searched for again in each Update of a living warrior.
    if (!a.Loading()) a("_target", _target);
}

void MeleeUnit::Update() {
    if (_isDeath) return;
    AttackCharacter* attack = _attackCharacter.Get();
    MovementCharacter* move = _movementCharacter.Get();
    if (!attack || !move) return;
    Enemie* target = attack->FindTarget();
    _target = target;
    const engine::Vec3 self = transform().Position();
    // After the first blow at the castle this branch is closed, even with an enemy close by.
    if (target && !_isAttackCastle) {
        const float d = engine::Mathf::PlanarDistance(self, target->transform().Position());
        if (d > kReach && !attack->GetIsAttack()) {
            move->SetIsMove(true);
            move->Move(target->transform());
        } else {
            move->StopMove();
            move->SetIsMove(false);
            // An enemy at 0.4 is struck when the cooldown is over; until then the warrior just
            // stands.
            if (!attack->GetIsAttack() && d <= kReach) {
                move->Rotation(target->transform().Position());
                attack->Attack();
            }
        }
        return;
    }
    EnemyCastle* castle = attack->GetEnemyCastle();
    if (castle && !castle->GetIsDeath()) {
        const float d = engine::Mathf::PlanarDistance(self, castle->transform().Position());
        // The castle is struck from up to 1.0, twice the reach used for enemies.
        if (d > kCastleReach && !attack->GetIsAttack()) {
            move->SetIsMove(true);
            move->Move(castle->transform());
            return;
        }
        if (d <= kCastleReach && !attack->GetIsAttack()) {
            _isAttackCastle = true;
            move->StopMove();
            move->SetIsMove(false);
            move->Rotation(castle->transform().Position());
            attack->Attack();
            return;
        }
    }
    // Reached when no castle is left standing or while an attack is under way.
    move->StopMove();
    move->SetIsMove(false);
}

}  // namespace game
