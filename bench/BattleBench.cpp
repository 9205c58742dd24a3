#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "BenchFolder.hpp"
#include "Game.hpp"
#include "app/Autoplay.hpp"
#include "app/Skirmish.hpp"
#include "battle/BattleField.hpp"
#include "battle/BattleManager.hpp"
#include "battle/Character.hpp"
#include "battle/Enemie.hpp"
#include "engine/Engine.hpp"

namespace {

constexpr float kDt = 1.0f / 60.0f;

long PeakRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The whole first level, booted on a fresh data folder and autoplayed to the win.
void BM_AutoplayLevel0(benchmark::State& state) {
    double gameSeconds = 0, wallSeconds = 0;
    int64_t frames = 0;
    bool won = true;
    const long rssBefore = PeakRssKb();
    for (auto _ : state) {
        const auto data = FreshFolder("autoplay");
        game::GameOptions options;
        options.contentDir = RR_TEST_CONTENT_DIR;
        options.dataDir = data;
        options.seed = 1;
        const auto start = std::chrono::steady_clock::now();
        {
            game::Game game(options);
            engine::Engine& e = game.engine();
            if (!game.Boot()) {
                state.SkipWithError("the game did not boot");
                return;
            }
            auto& autoplay = e.Module<app::AutoplayModule>();
            autoplay.enabled = true;
            while (autoplay.Won().empty() && e.time.time < 3600 && !game.loadFailed()) game.Frame();
            won = won && !autoplay.Won().empty();
            gameSeconds = e.time.time;
            frames = e.time.frameCount;
            engine::Engine::Scope scope(e);
            e.Quit();
        }
        wallSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::filesystem::remove_all(data);
    }
    if (!won) state.SkipWithError("Level_0 was not won");
    state.counters["game_s"] = gameSeconds;
    state.counters["frames"] = double(frames);
    state.counters["x_realtime"] = gameSeconds / wallSeconds;
    state.counters["us_per_frame"] = wallSeconds * 1e6 / double(frames);
    state.counters["peak_rss_MB"] = double(PeakRssKb()) / 1024;
    state.counters["rss_growth_MB"] = double(PeakRssKb() - rssBefore) / 1024;
}
BENCHMARK(BM_AutoplayLevel0)->Iterations(1)->Unit(benchmark::kMillisecond);

// N fighters, half warriors and half enemies, at the same density whatever N, on a field with
// rows of blocks; they walk the navigation mesh, search the nearest foe and fight. Nobody dies,
// so every frame has all N on the field.
struct Battle {
    std::filesystem::path data;
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<engine::Engine::Scope> scope;
    game::BattleField field;

    explicit Battle(int n) {
        data = FreshFolder("frame-" + std::to_string(n));
        engine::EngineConfig config;
        config.contentDir = RR_TEST_CONTENT_DIR;
        config.dataDir = data;
        engine = std::make_unique<engine::Engine>(config);
        scope = std::make_unique<engine::Engine::Scope>(*engine);
        game::RegisterAllComponents(engine->registry);
        engine->scenes.CreateScene("Battle");
        const float side = std::sqrt(6.0f * float(n));
        game::BattleFieldOptions o;
        o.min = {0, 0};
        o.max = {side, side};
        o.castlePosition = {side / 2, side + 5, 0};
        o.castleHealth = 1e9;  // the most a castle may have: it never falls while measured
        for (float x = 4; x + 2 < side; x += 8)
            o.obstacles.push_back({{x, side / 2 - 0.5f},
                                   {x + 2, side / 2 - 0.5f},
                                   {x + 2, side / 2 + 0.5f},
                                   {x, side / 2 + 0.5f}});
        field = game::BattleField::Create(*engine, o);
        // Rows of warriors and enemies alternate over the whole field: the same density and the
        // same distance to the nearest foe at every size, so a growing cost per fighter can only
        // come from the engine, not from armies that stand farther apart on a bigger field.
        const int cols = std::max(1, int(std::sqrt(float(n))));
        const int rows = (n + cols - 1) / cols;
        for (int i = 0; i < n; ++i) {
            const int r = i / cols;
            const float x = (float(i % cols) + 0.5f) * side / float(cols);
            const float y = (float(r) + 0.5f) * side / float(rows);
            const bool melee = (i / 2) % 2 == 0;
            if (r % 2 == 0)
                field.SpawnUnit(melee ? "templates/MeleeUnit" : "templates/RangeUnit", {x, y, 0},
                                1e-3f, 1e12, 0);
            else
                field.SpawnEnemy(melee ? "templates/MeleeEnemie" : "templates/RangeEnemie",
                                 {x, y, 0}, 1e12, 1e-3);
        }
        // Into the fight before measuring: paths planned, fronts met.
        for (int f = 0; f < 600; ++f) engine->Frame(kDt);
    }
    ~Battle() {
        scope.reset();
        {
            engine::Engine::Scope s(*engine);
            engine.reset();
        }
        std::filesystem::remove_all(data);
    }
};

// Out of line, so an instruction count can take the measured frames alone
// (valgrind --tool=callgrind --toggle-collect='*MeasuredFrame*').
[[gnu::noinline]] void MeasuredFrame(engine::Engine& e) {
    e.Frame(kDt);
}

void BM_BattleFrame(benchmark::State& state) {
    const int n = int(state.range(0));
    Battle battle(n);
    for (auto _ : state) MeasuredFrame(*battle.engine);
    const size_t onField =
        battle.field.manager->Units().size() + battle.field.manager->Enemies().size();
    state.counters["fighters"] = double(onField);
    state.counters["ns_per_fighter"] =
        benchmark::Counter(double(state.iterations()) * double(n),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (onField != size_t(n)) state.SkipWithError("fighters left the field");
}
// The same 600 frames (10 s of battle after the opening 10 s) at every size: a battle's cost
// changes as it goes on, so a count left to the library would compare different moments.
BENCHMARK(BM_BattleFrame)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);

// The standard skirmish, as `rampart --bench skirmish N` runs it.
void BM_Skirmish(benchmark::State& state) {
    app::SkirmishResult r;
    for (auto _ : state) r = app::RunSkirmish(int(state.range(0)));
    state.counters["ms_per_frame"] = r.wallMs / r.frames;
    state.counters["alive_a"] = r.aliveA;
    state.counters["alive_b"] = r.aliveB;
}
BENCHMARK(BM_Skirmish)->Arg(100)->Arg(300)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
