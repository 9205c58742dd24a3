/*
 * Steers a ranged warrior through one decision per Update: walk, strike or stand. The nearest
 * concern is the target from FindTarget; without one, or once _isAttackCastle is set, the castle
 * takes its place. Walking and striking both wait until the attack part reports no blow in
 * progress, and the paths that do neither end in the stop at the bottom.
 */
#include "battle/RangeUnit.hpp"

#include "battle/Enemie.hpp"
#include "battle/EnemyCastle.hpp"
#include "battle/MovementCharacter.hpp"

namespace game {

void RangeUnit::Serialize(engine::Archive& a) {
    Character::Serialize(a);
    a("_isAttackCastle", _isAttackCastle);
    // Written but not read back, since Update looks the target up again.
    if (!a.Loading()) a("_target", _target);
}

void RangeUnit::Update() {
    if (_isDeath) return;
    AttackCharacter* attack = _attackCharacter.Get();
    MovementCharacter* move = _movementCharacter.Get();
    if (!attack || !move) return;
    Enemie* target = attack->FindTarget();
    _target = target;
    const float r = attack->GetDistanceAttack();
    const engine::Vec3 self = transform().Position();
    if (!target || _isAttackCastle) {
        EnemyCastle* castle = attack->GetEnemyCastle();
        if (castle && !castle->GetIsDeath()) {
            const float d = engine::Mathf::PlanarDistance(self, castle->transform().Position());
            // The castle gets 0.5 of extra reach: with a range of 5 the warrior strikes from 5.5,
            // while a fighter must be within 5.
            if (d > r + 0.5f) {
                if (!attack->GetIsAttack()) {
                    move->SetIsMove(true);
                    move->Move(castle->transform());
                    return;
                }
            } else if (!attack->GetIsAttack()) {
                // From here on the castle branch is taken even when FindTarget returns an enemy.
                _isAttackCastle = true;
                move->StopMove();
                move->SetIsMove(false);
                move->Rotation(castle->transform().Position());
                attack->Attack();
                return;
            }
        }
    } else {
        const float d = engine::Mathf::PlanarDistance(self, target->transform().Position());
        if (r < d) {
            if (!attack->GetIsAttack()) {
                move->SetIsMove(true);
                move->Move(target->transform());
                return;
            }
        } else if (!attack->GetIsAttack()) {
            move->StopMove();
            move->SetIsMove(false);
            move->Rotation(target->transform().Position());
            attack->Attack();
            return;
        }
    }
    // Reached during a blow, or when there is no living castle to go for.
    move->StopMove();
    move->SetIsMove(false);
}

}  // namespace game
