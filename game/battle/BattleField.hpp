#pragma once

#include <string>
#include <vector>

#include "engine/Engine.hpp"

namespace game {

class AbilitieManager;
class BattleManager;
class CellEnemy;
class Character;
class Enemie;
class EnemyCastle;
class GoldCurrency;
class DamageTextPool;

struct BattleFieldOptions {
    engine::Vec2 min{-20, -20};
    engine::Vec2 max{20, 20};
    std::vector<std::vector<engine::Vec2>> obstacles;
    engine::Vec3 castlePosition{0, 19, 0};
    double castleHealth = 1e9;
    float agentRadius = 0.2f;
    bool damageNumbers = false;  // a coin-number pool (content templates) as in a level
};

// A battle without a level: the managers, a castle without garrison, a walkable rectangle, and
// warriors or enemies spawned from their templates in bulk. For tests and benchmarks; needs an
// engine with the game's components registered and a content folder.
class BattleField {
  public:
    static BattleField Create(engine::Engine& engine, const BattleFieldOptions& options = {});

    // Configured and registered as a barrack would.
    Character* SpawnUnit(const std::string& templ, engine::Vec3 at, float damage = 10,
                         double health = 100, int reward = 1);
    // Sent out as the castle would, to a post of its own at `at`.
    Enemie* SpawnEnemy(const std::string& templ, engine::Vec3 at, double health = 60,
                       double damage = 4);

    engine::Engine* engine = nullptr;
    BattleManager* manager = nullptr;
    EnemyCastle* castle = nullptr;
    AbilitieManager* bonuses = nullptr;
    GoldCurrency* gold = nullptr;
    DamageTextPool* numbers = nullptr;
    engine::GameObject* root = nullptr;  // parent of everything spawned
};

}  // namespace game
