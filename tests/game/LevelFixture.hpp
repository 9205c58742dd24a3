#pragma once

#include <map>
#include <string>

#include "GameFixture.hpp"
#include "battle/BattleComponents.hpp"
#include "equipment/BoxOpenCanvas.hpp"
#include "equipment/Equipment.hpp"
#include "equipment/Inventory.hpp"
#include "foundation/Saves.hpp"
#include "foundation/TiledLevel.hpp"

// A level scene as the game loads it, with its chest screen and win panel.
class LevelFixture : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        PrepareLevels(*engine);
    }
    static void PrepareLevels(engine::Engine& e) {
        e.log.echoToStderr = false;  // the draw logs every step
        game::PrepareBattleEngine(e);
        e.scenes.AddSource(game::TiledLevel::Source(e));
    }
    // The game stops and starts again on the same data folder, its own clock back at 0.
    void Reboot() {
        scope.reset();
        engine.reset();
        engine = MakeEngine(dataDir);
        scope = std::make_unique<engine::Engine::Scope>(*engine);
        PrepareLevels(*engine);
    }
    void LoadLevel(int index) {
        ASSERT_TRUE(engine->scenes.LoadScene("Level_" + std::to_string(index)));
        Frames(1);
    }
    template <class T>
    T* Find() const {
        T* found = nullptr;
        engine->scenes.activeScene()->ForEach([&](engine::GameObject& g) {
            if (!found) found = g.GetComponent<T>();
        });
        return found;
    }
    game::BoxOpenCanvas& Chest() { return *Find<game::BoxOpenCanvas>(); }
    const game::EquipmentCatalogue& Catalogue() { return game::EquipmentCatalogue::Load(*engine); }
    game::Saves& Saves() { return game::Saves::Get(); }
    // Every stored item as unique id -> rarity text.
    static std::map<std::string, std::string> Items(const game::Saves& saves, size_t entries) {
        std::map<std::string, std::string> out;
        for (size_t id = 0; id < entries; ++id) {
            const int n = saves.GetInt(game::Inventory::CountKey(int(id)));
            for (int s = 0; s < n; ++s) {
                const std::string u = game::Inventory::UniqueId(int(id), s);
                out[u] = saves.GetString(game::Inventory::RarityKey(u));
            }
        }
        return out;
    }
};
