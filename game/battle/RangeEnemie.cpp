/*
 * Decides each frame whether a ranged enemy walks to its cell, chases, shoots or stands still. The
 * attack component supplies the target, the range and the attack state, and the movement component
 * carries out the choice.
 */
#include "battle/RangeEnemie.hpp"

#include "battle/AttackEnemie.hpp"
#include "battle/Character.hpp"
#include "battle/MovementEnemie.hpp"

namespace game {

namespace {
constexpr float kChase = 1.6f;
}  // namespace

void RangeEnemie::Serialize(engine::Archive& a) {
    Enemie::Serialize(a);
    if (!a.Loading()) a("_target", _target);
}

void RangeEnemie::Update() {
    if (_isDeath) return;
    AttackEnemie* attack = _attackCharacter.Get();
    MovementEnemie* move = _movementEnemie.Get();
    if (!attack || !move) return;
    Character* target = attack->FindTarget();
    _target = target;
    const float r = attack->GetDistanceAttack();
    // Once this flag is set, the target no longer matters: the enemy walks back unless it is
    // attacking, in which case it stops below.
    if (_isTriggerCastle) {
        if (!attack->GetIsAttack()) {
            MoveToCell();
            return;
        }
    } else if (!target) {
        MoveToCell();
        return;
    } else {
        const float d =
            engine::Mathf::PlanarDistance(transform().Position(), target->transform().Position());
        // With a range of 1, a unit at 1.3 is chased and one at 2 is not; a range of 1.6 or more
        // rules out chasing.
        if (r < d && d < kChase && !attack->GetIsAttack()) {
            move->SetIsMove(true);
            move->Move(target->transform());
            return;
        }
        if (!attack->GetIsAttack()) {
            if (d > r) {
                // Only distances of kChase or more get here.
                MoveToCell();
            } else {
                move->StopMove();
                move->SetIsMove(false);
                move->Rotation(target->transform().Position());
                attack->Attack();
            }
            return;
        }
        if (d > r) return;
    }
    move->StopMove();
    move->SetIsMove(false);
}

}  // namespace game
