/*
 * Gives battle tests a field created in code and short ways to put fighters on it. SetUp creates
 * the field after the base fixture has made the engine; the makers then assemble a game object,
 * load its private settings through SetFields, set its damage and register it with the field's
 * manager as the last step. Fighters and enemy posts hang under the field's root and take their
 * numbers from one shared counter.
 */
#pragma once

#include "GameFixture.hpp"
#include "battle/AttackCharacter.hpp"
#include "battle/AttackEnemie.hpp"
#include "battle/BattleField.hpp"
#include "battle/BattleManager.hpp"
#include "battle/CellEnemy.hpp"
#include "battle/Character.hpp"
#include "battle/Enemie.hpp"
#include "battle/EnemyCastle.hpp"
#include "battle/FighterKind.hpp"
#include "battle/MovementCharacter.hpp"
#include "battle/MovementEnemie.hpp"
#include "battle/RangeAttack.hpp"
#include "battle/RangeAttackEnemie.hpp"
#include "engine/Prefab.hpp"
#include "engine/nav/NavMeshAgent.hpp"
#include "equipment/AbilitieManager.hpp"
#include "foundation/Currency.hpp"

// A battlefield without a level. Fighters built in code have no animations, so a swing lands at
// once; the template ones play their clips.
class BattleFixture : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The options are handed over here, so a test that wants different ones has to change them
        // before this SetUp runs.
        field = game::BattleField::Create(*engine, options);
    }

    template <class Kind, class Attack>
    Kind* MakeUnit(engine::Vec3 at, float damage, int reward, float reach = 0) {
        auto& go = engine->CreateObject("Unit" + std::to_string(++serial), field.root);
        go.transform.localPosition = at;
        go.AddComponent<engine::NavMeshAgent>();
        go.AddComponent<game::MovementCharacter>();
        auto* attack = go.AddComponent<Attack>();
        auto* unit = go.AddComponent<Kind>();
        SetFields(*attack, {{"_distanceAttack", reach}, {"_attackCooldown", 1.0}});
        attack->SetDamage(damage);
        attack->SetReward(reward);
        // Registration comes last, so the manager receives a unit whose damage, reward and reach
        // are already set.
        field.manager->AddUnit(unit);
        return unit;
    }
    game::MeleeUnit* Melee(engine::Vec3 at, float damage = 10, int reward = 1) {
        return MakeUnit<game::MeleeUnit, game::AttackCharacter>(at, damage, reward);
    }

    // An enemy at its own post; `kind` "melee" or "range".
    template <class Kind, class Attack>
    Kind* MakeEnemy(engine::Vec3 at, double health = 60, double damage = 4, float reach = 0) {
        auto& post = engine->CreateObject("Post" + std::to_string(++serial), field.root);
        post.transform.localPosition = at;
        auto* cell = post.AddComponent<game::CellEnemy>();
        cell->SetIsAdd(true);
        // The counter is not raised again, so an enemy carries its post's number: Post3 belongs to
        // Enemy3.
        auto& go = engine->CreateObject("Enemy" + std::to_string(serial), field.root);
        go.transform.localPosition = at;
        go.AddComponent<engine::NavMeshAgent>();
        go.AddComponent<game::MovementEnemie>();
        auto* attack = go.AddComponent<Attack>();
        auto* enemy = go.AddComponent<Kind>();
        SetFields(*attack, {{"_distanceAttack", reach}, {"_attackCooldown", 1.0}});
        SetFields(*enemy, {{"_maxHeath", health}});
        enemy->SetCell(cell);
        attack->SetDamage(damage);
        // Switching the object off and on after the health, cell and damage are set lets whatever
        // its components do on being enabled run again with these values.
        go.SetActive(false);
        go.SetActive(true);
        field.manager->AddEnemie(enemy);
        return enemy;
    }
    game::Enemie* Dummy(engine::Vec3 at, double health = 1000) {
        return MakeEnemy<game::Enemie, game::AttackEnemie>(at, health);
    }

    // Loads just these fields; the others keep their values.
    void SetFields(engine::Component& c, const engine::Json& fields) {
        // Reference fixups queued while loading are dropped on return, so this suits plain values,
        // not fields that need a fixup run afterwards.
        std::vector<std::function<void(const engine::ReferenceResolver&)>> fixups;
        auto a = engine::Archive::ForLoad(fields, "test", c.gameObject().name(), &fixups);
        c.Serialize(a);
    }
    int64_t Gold() const { return field.gold->Value(); }

    game::BattleFieldOptions options;
    game::BattleField field;
    int serial = 0;
};
