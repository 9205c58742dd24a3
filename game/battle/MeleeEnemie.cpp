/*
 * Runs a close-range enemy each frame: it finds the nearest unit, then chases it, strikes it or
 * returns to its cell. GetIsAttack holds back a new blow until the last one and its cooldown are
 * over.
 */
#include "battle/MeleeEnemie.hpp"

#include "battle/AttackEnemie.hpp"
#include "battle/Character.hpp"
#include "battle/MovementEnemie.hpp"

namespace game {

namespace {
constexpr float kReach = 0.5f;
constexpr float kChase = 1.5f;
}  // namespace

void MeleeEnemie::Serialize(engine::Archive& a) {
    Enemie::Serialize(a);
    if (!a.Loading()) a("_target", _target);
}

void MeleeEnemie::Update() {
    if (_isDeath) return;
    AttackEnemie* attack = _attackCharacter.Get();
    MovementEnemie* move = _movementEnemie.Get();
    if (!attack || !move) return;
    Character* target = attack->FindTarget();
    _target = target;
    // In this state units are ignored, and the way back begins once no attack is under way.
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
        if (d > kReach && d < kChase && !attack->GetIsAttack()) {
            // Comes before Move, which does nothing while this flag is off.
            move->SetIsMove(true);
            move->Move(target->transform());
            return;
        }
        // Too far to strike and not chased: at 2 the enemy goes back, or leaves its orders alone
        // during an attack.
        if (d > kReach) {
            if (!attack->GetIsAttack()) MoveToCell();
            return;
        }
        if (!attack->GetIsAttack()) {
            move->StopMove();
            move->SetIsMove(false);
            move->Rotation(target->transform().Position());
            attack->Attack();
            return;
        }
    }
    move->StopMove();
    move->SetIsMove(false);
}

}  // namespace game
