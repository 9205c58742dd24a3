#pragma once

#include <limits>
#include <string>
#include <vector>

#include "battle/BattleSite.hpp"
#include "battle/Character.hpp"
#include "battle/Enemie.hpp"
#include "battle/NearestIndex.hpp"
#include "engine/Engine.hpp"

namespace game {

class EnemyCastle;

// The level's registries of living fighters, the nearest-target rule and the win.
class BattleManager : public engine::Component {
  public:
    RR_COMPONENT(BattleManager)
    // The level's name in analytics, set per level.
    const std::string& GetAnalyticsLevelKey() const { return _analyticsLevelKey; }

    void AddUnit(Character* unit);
    void AddEnemie(Enemie* enemie);
    void RemoveUnit(Character* unit);
    void RemoveEnemy(Enemie* enemy);
    void WinAction();
    void DisableUnits();

    const std::vector<Character*>& Units() const { return _units; }
    const std::vector<Enemie*>& Enemies() const { return _enemies; }
    const std::vector<engine::Handle<BattleSite>>& GetBarracks() const { return _barracks; }
    bool IsEndGame() const { return _isEndGame; }
    EnemyCastle* GetEnemyCastle() const { return _enemyCastle.Get(); }

    // Smallest planar distance; the earlier entry wins ties; null when empty. Entries that are
    // dead or off the field (deactivated) are skipped.
    template <class T>
    static T* FindNearest(const std::vector<T*>& registry, engine::Vec3 from) {
        T* best = nullptr;
        float bestDistance = std::numeric_limits<float>::infinity();
        for (T* entry : registry) {
            if (!entry->IsTargetable()) continue;
            const float d = engine::Mathf::PlanarDistance(from, entry->transform().Position());
            if (d < bestDistance) {
                bestDistance = d;
                best = entry;
            }
        }
        return best;
    }
    // The same rule; big registries answer through a grid rebuilt once a frame and on every
    // registration change. Callers that move a registered fighter by hand and search again in
    // the same frame call InvalidateNearestIndex first.
    Enemie* NearestEnemy(engine::Vec3 from) const;
    Character* NearestUnit(engine::Vec3 from) const;
    void InvalidateNearestIndex();
    // Below this many entries the plain scan is faster.
    static constexpr size_t kIndexThreshold = 64;

    void Serialize(engine::Archive& a) override;

  protected:
    void Start() override;

  private:
    std::vector<Character*> _units;
    std::vector<Enemie*> _enemies;
    engine::Handle<EnemyCastle> _enemyCastle;
    engine::Handle<engine::GameObject> _winPanel;
    std::vector<engine::Handle<BattleSite>> _barracks;
    std::string _analyticsLevelKey;
    bool _isEndGame = false;
    engine::Subscription _castleDied;
    struct Index {
        NearestIndex grid;
        int64_t frame = -1;
        bool dirty = true;
    };
    template <class T>
    T* Nearest(const std::vector<T*>& registry, Index& index, engine::Vec3 from) const;
    mutable Index _unitIndex, _enemyIndex;
};

}  // namespace game
