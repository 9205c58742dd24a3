#pragma once

#include <string>

#include "battle/AttackCharacter.hpp"
#include "battle/AttackEnemie.hpp"

namespace game {

// A ranged attack, on either side: each blow is a shot made from the `_projectile` template at
// `_spawnPoint` (the fighter itself without one). Instantiated for both sides in Shooter.cpp.
template <class Side>
class Shooter : public Side::Attack {
  public:
    void Serialize(engine::Archive& a) override;

  protected:
    using Shot = typename Side::Shot;
    // A new shot at the spawn point with no rotation; null, with the reason logged, when the
    // template cannot be made or has no shot on it.
    Shot* Launch();
    // Hands the shot this attack part, its damage, the aim point lowered by 1 (the shot raises
    // it again when it starts) and its start point.
    void Load(Shot& shot, engine::Vec3 aim, typename Side::Damage damage);

    std::string _projectile;
    engine::Handle<engine::GameObject> _spawnPoint;
};

}  // namespace game
