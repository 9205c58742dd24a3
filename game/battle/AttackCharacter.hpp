#pragma once

#include "battle/FighterAttack.hpp"
#include "engine/Event.hpp"

namespace game {

class EnemyCastle;

// The melee attack of a player unit; pays gold for every hit that lands and says so through
// CointAdded. Base of the ranged attack.
class AttackCharacter : public FighterAttack<UnitSide> {
  public:
    RR_COMPONENT(AttackCharacter)
    // Coins paid, the target's object (never null when raised), whether the hit was critical.
    engine::Event<int, engine::GameObject*, bool> CointAdded;

    AttackCharacter() : FighterAttack(0) {}
    void SetReward(int r) { _reward = r; }
    int GetReward() const { return _reward; }
    EnemyCastle* GetEnemyCastle() const { return _enemyCastle.Get(); }
    void SetEnemyCastle(EnemyCastle* castle);

    void AttackEffect() override;
    bool CheckCritDamage();

    void Serialize(engine::Archive& a) override;

  protected:
    // Damage of one blow or shot, raised by a critical draw.
    float RollDamage(bool& critical);
    void PayGold(int coins);

    int _reward = 0;
    engine::Handle<EnemyCastle> _enemyCastle;
};

}  // namespace game
