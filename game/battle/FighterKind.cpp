/*
 * Decides each frame whether a fighter walks, stands, strikes or, for an enemy, goes back to its
 * cell. Each kind's Update takes its parts and target from BeginTurn, skips the frame if no attack
 * part came back, and hands its distances to its side's Fight. In both rules no new blow starts
 * while GetIsAttack is true, which covers the swing and its cooldown.
 */
#include "battle/FighterKind.hpp"

#include "battle/AttackEnemie.hpp"
#include "battle/EnemyCastle.hpp"
#include "battle/MovementCharacter.hpp"
#include "battle/MovementEnemie.hpp"

namespace game {

namespace {
constexpr float kMeleeReach = 0.5f;
constexpr float kMeleeCastleReach = 1.0f;
constexpr float kRangeCastleMargin = 0.5f;
constexpr float kMeleeChase = 1.5f;
constexpr float kRangeChase = 1.6f;
}  // namespace

void UnitKind::Serialize(engine::Archive& a) {
    Character::Serialize(a);
    a("_isAttackCastle", _isAttackCastle);
    SerializeTarget(a);
}

void UnitKind::Fight(const Turn& turn, float reach, float castleReach) {
    const auto& [attack, move, target] = turn;
    const engine::Vec3 self = transform().Position();
    // Once the castle has been struck, enemies are still searched for but no longer fought.
    if (target && !_isAttackCastle) {
        const float d = engine::Mathf::PlanarDistance(self, target->transform().Position());
        // With a reach of 0.5 and no attack under way, a target at 2 is walked to and one at 0.4
        // is struck; during an attack the warrior stands in both cases.
        if (d > reach && !attack->GetIsAttack()) {
            move->WalkTo(target->transform());
        } else {
            move->Halt();
            if (!attack->GetIsAttack() && d <= reach) {
                move->Rotation(target->transform().Position());
                attack->Attack();
            }
        }
        return;
    }
    EnemyCastle* castle = attack->GetEnemyCastle();
    if (castle && !castle->GetIsDeath()) {
        const float d = engine::Mathf::PlanarDistance(self, castle->transform().Position());
        if (d > castleReach && !attack->GetIsAttack()) {
            move->WalkTo(castle->transform());
            return;
        }
        if (d <= castleReach && !attack->GetIsAttack()) {
            // Set before the swing, since without a state machine the blow lands inside Strike.
            _isAttackCastle = true;
            Strike(*move, *attack, castle->transform().Position());
            return;
        }
    }
    move->Halt();
}

void EnemieKind::Fight(const Turn& turn, float reach, float chase) {
    const auto& [attack, move, target] = turn;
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
        // For melee, a unit at 1.0 is chased, one at 1.5 or beyond sends the enemy back, and one
        // at 0.5 is struck.
        if (d > reach && d < chase && !attack->GetIsAttack()) {
            move->WalkTo(target->transform());
            return;
        }
        // During an attack the enemy neither follows nor returns, and its movement orders stay as
        // they are.
        if (d > reach) {
            if (!attack->GetIsAttack()) MoveToCell();
            return;
        }
        if (!attack->GetIsAttack()) {
            Strike(*move, *attack, target->transform().Position());
            return;
        }
    }
    move->Halt();
}

void MeleeUnit::Update() {
    if (const Turn turn = BeginTurn(); turn.attack) Fight(turn, kMeleeReach, kMeleeCastleReach);
}

void RangeUnit::Update() {
    if (const Turn turn = BeginTurn(); turn.attack) {
        const float r = turn.attack->GetDistanceAttack();
        Fight(turn, r, r + kRangeCastleMargin);
    }
}

void MeleeEnemie::Update() {
    if (const Turn turn = BeginTurn(); turn.attack) Fight(turn, kMeleeReach, kMeleeChase);
}

void RangeEnemie::Update() {
    // The chase limit does not grow with the reach: with a reach of 1.6 or more there is no chase,
    // only a blow or the way back.
    if (const Turn turn = BeginTurn(); turn.attack)
        Fight(turn, turn.attack->GetDistanceAttack(), kRangeChase);
}

}  // namespace game
