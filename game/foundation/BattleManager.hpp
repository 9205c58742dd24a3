/*
 * Keeps a list of living fighters for each side and answers which entry lies closest to a point.
 * NearestEnemy and NearestUnit both go through the FindNearest template, so the two sides pick
 * targets by one rule. Other code reads the lists through const references and changes them
 * through the add and remove methods.
 */
#pragma once

#include <limits>
#include <string>
#include <vector>

#include "battle/Character.hpp"
#include "battle/Enemie.hpp"
#include "engine/Engine.hpp"

namespace game {

class EnemyCastle;
class Barrack;

// The level's registries of living fighters, the nearest-target rule and the win.
class BattleManager : public engine::Component {
  public:
    RR_COMPONENT(BattleManager)
    static BattleManager* Get();

    void AddUnit(Character* unit);
    void AddEnemie(Enemie* enemie);
    void RemoveUnit(Character* unit);
    void RemoveEnemy(Enemie* enemy);
    void WinAction();
    void DisableUnits();

    // This is the live list, not a copy: adding or removing a fighter while looping over it can
    // invalidate the loop's iterators.
    const std::vector<Character*>& Units() const { return _units; }
    const std::vector<Enemie*>& Enemies() const { return _enemies; }
    bool IsEndGame() const { return _isEndGame; }
    EnemyCastle* GetEnemyCastle() const { return _enemyCastle.Get(); }

    // Smallest planar distance; the earlier entry wins ties; null when empty.
    template <class T>
    static T* FindNearest(const std::vector<T*>& registry, engine::Vec3 from) {
        T* best = nullptr;
        // Starting at infinity lets the first finite distance win. Distances 5, 3, 3 return the
        // second entry, as an equal distance does not replace it.
        float bestDistance = std::numeric_limits<float>::infinity();
        for (T* entry : registry) {
            const float d = engine::Mathf::PlanarDistance(from, entry->transform().Position());
            if (d < bestDistance) {
                bestDistance = d;
                best = entry;
            }
        }
        return best;
    }
    Enemie* NearestEnemy(engine::Vec3 from) const { return FindNearest(_enemies, from); }
    Character* NearestUnit(engine::Vec3 from) const { return FindNearest(_units, from); }

    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;
    void Start() override;

  private:
    // Plain pointers do not turn null when a fighter is destroyed, and FindNearest dereferences
    // each entry, so a fighter must leave its list before it goes away.
    std::vector<Character*> _units;
    std::vector<Enemie*> _enemies;
    engine::Handle<EnemyCastle> _enemyCastle;
    engine::Handle<engine::GameObject> _winPanel;
    std::vector<engine::Handle<Barrack>> _barracks;
    std::string _analyticsLevelKey;
    bool _isEndGame = false;
    engine::Subscription _castleDied;
};

}  // namespace game
