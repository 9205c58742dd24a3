#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "Game.hpp"
#include "battle/BattleComponents.hpp"
#include "engine/Engine.hpp"
#include "engine/PlayerPrefs.hpp"
#include "equipment/BoxOpenCanvas.hpp"
#include "foundation/Saves.hpp"
#include "foundation/TiledLevel.hpp"
#include "meta/WinPanel.hpp"

namespace {

// Level_0 loaded as the game loads it, on a store of its own.
struct Level {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("rr-bench-chest-" + std::to_string(::getpid()));
    std::unique_ptr<engine::Engine> e;
    std::unique_ptr<engine::Engine::Scope> scope;
    Level() {
        std::filesystem::remove_all(dir);
        engine::EngineConfig config;
        config.contentDir = RR_TEST_CONTENT_DIR;
        config.dataDir = dir;
        e = std::make_unique<engine::Engine>(config);
        scope = std::make_unique<engine::Engine::Scope>(*e);
        e->log.echoToStderr = false;
        game::ConfigureEngine(*e);
        game::PrepareBattleEngine(*e);
        e->scenes.AddSource(game::TiledLevel::Source(*e));
        e->scenes.LoadScene("Level_0");
        e->Frame(1.0f / 60);
    }
    ~Level() {
        scope.reset();
        {
            engine::Engine::Scope s(*e);
            e.reset();
        }
        std::filesystem::remove_all(dir);
    }
    template <class T>
    T* Find() {
        T* found = nullptr;
        e->scenes.activeScene()->ForEach([&](engine::GameObject& g) {
            if (!found) found = g.GetComponent<T>();
        });
        return found;
    }
};

// A chest of three: the draw, the store writes and the tiles of each reveal, the show-all tap and
// the close.
void BM_OpenChestOfThree(benchmark::State& state) {
    Level level;
    auto* chest = level.Find<game::BoxOpenCanvas>();
    int64_t writes = 0;
    level.e->prefs().SetWriteObserver([&](engine::PlayerPrefs::WriteStep step, std::string_view) {
        if (step != engine::PlayerPrefs::WriteStep::Commit) ++writes;
    });
    for (auto _ : state) {
        chest->Init(3, nullptr, 4);
        for (int tap = 0; tap < 5; ++tap) chest->OnOpen();
        state.PauseTiming();
        level.e->Frame(1.0f / 60);  // the tiles destroyed by the next Init go at the frame's end
        state.ResumeTiming();
    }
    state.counters["writes/chest"] =
        benchmark::Counter(double(writes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OpenChestOfThree)->Unit(benchmark::kMicrosecond);

// Leaving a won level: every site's keys, the upgrades, the gold and the next index in one batch.
void BM_LeaveLevel(benchmark::State& state) {
    Level level;
    engine::Engine& e = *level.e;
    e.Find("Canvas/WinPanel")->SetActive(true);
    e.Frame(1.0f / 60);
    auto* panel = level.Find<game::WinPanel>();
    int64_t writes = 0;
    e.prefs().SetWriteObserver([&](engine::PlayerPrefs::WriteStep step, std::string_view) {
        if (step != engine::PlayerPrefs::WriteStep::Commit) ++writes;
    });
    game::Saves& saves = game::Saves::Get();
    for (auto _ : state) {
        state.PauseTiming();
        {
            // The level as it stands before a win: every site open at level 3, gold and an upgrade.
            e.prefs().SetWriteObserver(nullptr);
            auto batch = saves.Batch();
            for (const char* site : {"barrack_0", "barrack_1", "barrack_2", "tower_0", "tower_1"}) {
                saves.AddBool(std::string(site) + "_open", true);
                saves.AddInt(std::string(site) + "_level", 3);
            }
            saves.AddBool("upgrade_item_0_is_buy", true);
            saves.AddLong("gold", 900);
            saves.AddInt("current_level", 0);
        }
        e.prefs().SetWriteObserver([&](engine::PlayerPrefs::WriteStep step, std::string_view) {
            if (step != engine::PlayerPrefs::WriteStep::Commit) ++writes;
        });
        state.ResumeTiming();
        panel->LeaveLevel(1);  // one batch: one commit
    }
    state.counters["writes/leave"] =
        benchmark::Counter(double(writes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LeaveLevel)->Unit(benchmark::kMicrosecond);

}  // namespace
