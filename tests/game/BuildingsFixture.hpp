#pragma once

#include "BattleFixture.hpp"
#include "buildings/Barrack.hpp"
#include "buildings/Tower.hpp"
#include "commander/Commander.hpp"
#include "commander/CommanderMovement.hpp"
#include "engine/Engine.hpp"
#include "foundation/DelayPanel.hpp"
#include "foundation/Saves.hpp"

// Building sites and the commander on a battlefield without a level, built from their templates
// with level-data fields as a map object would give them. Sites get the battle manager from
// their data and the commander, once there is one, by hand, as a level gives both at load.
class BuildingsFixture : public BattleFixture {
  protected:
    engine::GameObject& FromTemplate(const std::string& templ, const std::string& name,
                                     engine::Vec3 at, engine::Json fields) {
        engine::Json node = {{"template", templ},
                             {"name", name},
                             {"position", {at.x, at.y, at.z}},
                             {"components", engine::Json::array({fields})}};
        const engine::Json expanded = engine::Prefab::Expand(*engine, node, "test");
        return engine::Prefab::Build(*engine, *engine->scenes.activeScene(), nullptr, expanded,
                                     "test");
    }

    static engine::Json BarrackData(int id = 0) {
        return {{"type", "Barrack"},
                {"_id", id},
                {"_priceOpen", 50},
                {"_priceUpgrade", 100},
                {"_unitPrefab", "templates/MeleeUnit"},
                {"_damage", 10},
                {"_health", 60},
                {"_reward", 3},
                {"_maxLevels", {5, 10, 15}},
                {"_battleManager", "Battle"}};
    }
    static engine::Json TowerData(int id = 0) {
        return {{"type", "Tower"},
                {"_id", id},
                {"_priceOpen", 80},
                {"_priceUpgrade", 100},
                {"_projectile", "templates/Arrow"},
                {"_damage", 10},
                {"_reward", 5},
                {"_maxLevels", {5, 10, 15}},
                {"_battleManager", "Battle"}};
    }
    game::Barrack* MakeBarrack(engine::Vec3 at = {0, -5, 0}, engine::Json extra = {}, int id = 0) {
        engine::Json data = BarrackData(id);
        if (!extra.is_null()) data.update(extra);
        return Site(FromTemplate("templates/Barrack", "Barrack_" + std::to_string(id), at, data)
                        .GetComponent<game::Barrack>());
    }
    game::Tower* MakeTower(engine::Vec3 at = {0, -5, 0}, engine::Json extra = {}, int id = 0) {
        engine::Json data = TowerData(id);
        if (!extra.is_null()) data.update(extra);
        return Site(FromTemplate("templates/Tower", "Tower_" + std::to_string(id), at, data)
                        .GetComponent<game::Tower>());
    }
    // The commander with resting spots at `rests` (none: no spots at all).
    game::Commander* MakeCommander(engine::Vec3 at, const std::vector<engine::Vec3>& rests = {}) {
        engine::Json names = engine::Json::array();
        for (size_t i = 0; i < rests.size(); ++i) {
            const std::string name = "Rest_" + std::to_string(i);
            engine->CreateObject(name).transform.localPosition = rests[i];
            names.push_back(name);
        }
        auto* commander = FromTemplate("templates/Commander", "Commander", at,
                                       {{"type", "Commander"}, {"_localPoints", names}})
                              .GetComponent<game::Commander>();
        for (const auto& site : sites)
            if (site) site->SetCommander(commander);
        return commander;
    }

    // The game stops and starts again on the same data folder, in a new engine.
    void Restart() {
        sites.clear();
        scope.reset();
        // The engine takes its own scope to tear down and leaves no current engine behind; a
        // scope around it would restore the pointer to the engine it just destroyed.
        engine.reset();
        engine::EngineConfig config;
        config.dataDir = dataDir;
        config.contentDir = RR_TEST_CONTENT_DIR;
        config.wallClock = clock;
        engine = std::make_unique<engine::Engine>(config);
        scope = std::make_unique<engine::Engine::Scope>(*engine);
        game::RegisterAllComponents(engine->registry);
        engine->scenes.CreateScene("Test");
        field = game::BattleField::Create(*engine, options);
    }

    // Runs frames until `done` holds, at most `seconds`; the game time it took, or -1.
    double RunUntil(const std::function<bool()>& done, double seconds) {
        const double start = engine->time.time;
        for (int i = 0; i < int(seconds * 60); ++i) {
            if (done()) return engine->time.time - start;
            engine->Frame(1.0f / 60);
        }
        return done() ? engine->time.time - start : -1;
    }
    game::Saves& saves() { return game::Saves::Get(); }

    template <class T>
    T* Site(T* site) {
        sites.emplace_back(site);
        return site;
    }
    // The sites made so far; a commander made later serves them.
    std::vector<engine::Handle<game::Building>> sites;
};
