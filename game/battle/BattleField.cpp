/*
 * Assembles a small battle in code, with no level scene. Create builds the walkable ground,
 * castle, bonuses, gold and manager, filling some components through the same Serialize path that
 * loaded content uses. SpawnUnit and SpawnEnemy then instantiate templates, set their stats and
 * register them with the manager. The struct holds plain pointers to objects the engine created,
 * so it must not be used after that engine is gone.
 */
#include "battle/BattleField.hpp"

#include "battle/AttackEnemie.hpp"
#include "battle/BattleComponents.hpp"
#include "battle/BattleManager.hpp"
#include "battle/CellEnemy.hpp"
#include "battle/Character.hpp"
#include "battle/DamageTextPool.hpp"
#include "battle/Enemie.hpp"
#include "battle/EnemyCastle.hpp"
#include "battle/HealthCanvas.hpp"
#include "battle/WalkableArea.hpp"
#include "engine/Engine.hpp"
#include "engine/Prefab.hpp"
#include "equipment/AbilitieManager.hpp"
#include "foundation/Currency.hpp"

namespace game {

namespace {
struct EngineResolver : engine::ReferenceResolver {
    engine::Engine* e = nullptr;
    engine::GameObject* FindObject(const std::string& p) const override { return e->Find(p); }
};

// Feeds hand-written fields to a component's own Serialize. References are collected as fixups and
// resolved right after it, so an object named in the fields must already exist when this is
// called.
void Load(engine::Engine& e, engine::Component& c, const engine::Json& fields) {
    std::vector<std::function<void(const engine::ReferenceResolver&)>> fixups;
    auto a = engine::Archive::ForLoad(fields, "battlefield", c.gameObject().name(), &fixups);
    c.Serialize(a);
    EngineResolver r;
    r.e = &e;
    for (auto& f : fixups) f(r);
}
}  // namespace

BattleField BattleField::Create(engine::Engine& e, const BattleFieldOptions& o) {
    PrepareBattleEngine(e);
    BattleField f;
    f.engine = &e;
    f.root = &e.CreateObject("Field");
    auto& area = e.CreateObject("Walkable", f.root);
    auto* walk = area.AddComponent<WalkableArea>();
    walk->_agentRadius = o.agentRadius;
    // The four corners run counter-clockwise from the minimum: with the defaults (-20,-20),
    // (20,-20), (20,20), (-20,20).
    walk->_outline = {
        {o.min.x, o.min.y}, {o.max.x, o.min.y}, {o.max.x, o.max.y}, {o.min.x, o.max.y}};
    walk->SetEnabled(false);  // re-read the outline now that it is set
    walk->SetEnabled(true);
    for (size_t i = 0; i < o.obstacles.size(); ++i) {
        auto* ob =
            e.CreateObject("Obstacle" + std::to_string(i), f.root).AddComponent<WalkableArea>();
        ob->_isObstacle = true;
        ob->_outline = o.obstacles[i];
        ob->SetEnabled(false);
        ob->SetEnabled(true);
    }
    // Created at the top level, not under the root, because the manager's fields below refer to it
    // simply as "Castle".
    auto& castleGo = e.CreateObject("Castle");
    castleGo.transform.localPosition = o.castlePosition;
    f.castle = castleGo.AddComponent<EnemyCastle>();
    Load(e, *f.castle, {{"_maxHeath", o.castleHealth}});
    f.bonuses = e.CreateObject("AbilitieManager").AddComponent<AbilitieManager>();
    f.gold = e.CreateObject("Gold").AddComponent<GoldCurrency>();
    // Must come before any unit is spawned: AddUnit connects a unit to the pool only if one exists
    // at that moment. Without this option numbers stays null.
    if (o.damageNumbers) {
        f.numbers = e.CreateObject("DamageTextPool").AddComponent<DamageTextPool>();
        Load(e, *f.numbers,
             {{"_damageText", "templates/DamageText"},
              {"_effect", "templates/CoinBurst"},
              {"_countInitObj", 12}});
    }
    auto& battle = e.CreateObject("Battle");
    f.manager = battle.AddComponent<BattleManager>();
    // The key "field" also ends up in the save entries the manager writes, such as
    // first_start_level_field.
    Load(e, *f.manager, {{"_enemyCastle", "Castle"}, {"_analyticsLevelKey", "field"}});
    return f;
}

Character* BattleField::SpawnUnit(const std::string& templ, engine::Vec3 at, float damage,
                                  double health, int reward) {
    auto& go = engine::Prefab::Instantiate(*engine, templ, root);
    go.transform.SetPosition(at);
    auto* unit = go.GetComponent<Character>();
    // A template without a Character yields null before anything is registered; the instantiated
    // object stays under the root.
    if (!unit) return nullptr;
    unit->SetMaxHealth(health);
    if (auto* attack = unit->GetAttackCharacter()) {
        attack->SetDamage(damage);
        attack->SetReward(reward);
    }
    // Registered last, with health, damage and reward already set. If the battle has ended, the
    // manager switches the unit off, yet the pointer is still returned.
    manager->AddUnit(unit);
    return unit;
}

Enemie* BattleField::SpawnEnemy(const std::string& templ, engine::Vec3 at, double health,
                                double damage) {
    // Each enemy gets a cell of its own, carrying the same health and damage as the enemy, so no
    // two share a post.
    auto& post = engine->CreateObject("Post", root);
    post.transform.SetPosition(at);
    auto* cell = post.AddComponent<CellEnemy>();
    cell->Health = health;
    cell->Damage = damage;
    cell->SetIsAdd(true);
    auto& go = engine::Prefab::Instantiate(*engine, templ, root);
    // Kept inactive during setup so that activation finds the position, cell and health already in
    // place.
    go.SetActive(false);
    go.transform.SetPosition(at);
    auto* enemie = go.GetComponent<Enemie>();
    if (!enemie) return nullptr;
    enemie->SetCell(cell);
    enemie->SetMaxHealth(health);
    if (auto* attack = enemie->GetAttackEnemie()) attack->SetDamage(damage);
    // Comes after SetMaxHealth so that the bar starts from the new maximum and not the template's.
    if (auto* bar = enemie->GetHealthCanvas()) bar->ResetHealth();
    go.SetActive(true);
    manager->AddEnemie(enemie);
    return enemie;
}

}  // namespace game
