#pragma once

#include "battle/Character.hpp"
#include "battle/Enemie.hpp"

namespace game {

// A kind of fighter: its side's base and the foe it picked this frame. Each side has one rule for
// every frame (Fight), which its melee and ranged kinds run with their own distances.
template <class Side>
class FighterKind : public Side::Self {
  public:
    void Serialize(engine::Archive& a) override {
        Side::Self::Serialize(a);
        SerializeTarget(a);
    }

  protected:
    using Foe = typename Side::Foe;
    using Attack = typename Side::Attack;
    using Movement = typename Side::Movement;
    struct Turn {
        Attack* attack = nullptr;
        Movement* move = nullptr;
        Foe* target = nullptr;
    };
    // No parts (the frame does nothing) for the dead and for a fighter without its attack or
    // movement part; otherwise the parts and the target just searched, which is remembered.
    Turn BeginTurn() {
        if (this->_isDeath) return {};
        Turn turn{this->_attackCharacter.Get(), this->_movement.Get()};
        if (!turn.attack || !turn.move) return {};
        turn.target = turn.attack->FindTarget();
        _target = turn.target;
        return turn;
    }
    // Stands, faces `at` and swings.
    static void Strike(Movement& move, Attack& attack, engine::Vec3 at) {
        move.Halt();
        move.Rotation(at);
        attack.Attack();
    }
    void SerializeTarget(engine::Archive& a) {
        if (!a.Loading()) a("_target", _target);
    }

    engine::Handle<Foe> _target;
};

// A warrior walks to the nearest enemy and strikes within `reach`; with no enemy left it goes
// for the castle and, within `castleReach`, turns on it for good (`_isAttackCastle`).
class UnitKind : public FighterKind<UnitSide> {
  public:
    bool IsAttackCastle() const { return _isAttackCastle; }
    void Serialize(engine::Archive& a) override;

  protected:
    // Inline into each kind's Update: it runs for every warrior every frame.
    inline void Fight(const Turn& turn, float reach, float castleReach);

    bool _isAttackCastle = false;
};

// An enemy holds its post: it chases a unit only while it is beyond `reach` and nearer than
// `chase`, strikes within `reach`, and otherwise walks back; from a leash zone
// (`_isTriggerCastle`) it walks back whatever the units do, once an attack under way is over.
class EnemieKind : public FighterKind<EnemieSide> {
  protected:
    // Inline into each kind's Update: it runs for every enemy every frame.
    inline void Fight(const Turn& turn, float reach, float chase);
};

// Strikes at close range.
class MeleeUnit : public UnitKind {
  public:
    RR_COMPONENT(MeleeUnit)

  protected:
    void Update() override;
};

// Throws projectiles from `_distanceAttack` away.
class RangeUnit : public UnitKind {
  public:
    RR_COMPONENT(RangeUnit)

  protected:
    void Update() override;
};

// Chases a unit within 1.5 and strikes within 0.5.
class MeleeEnemie : public EnemieKind {
  public:
    RR_COMPONENT(MeleeEnemie)

  protected:
    void Update() override;
};

// Shoots units within `_distanceAttack`; chases only inside R < d < 1.6.
class RangeEnemie : public EnemieKind {
  public:
    RR_COMPONENT(RangeEnemie)

  protected:
    void Update() override;
};

}  // namespace game
