#include <benchmark/benchmark.h>

#include <filesystem>

#include "Game.hpp"
#include "engine/Engine.hpp"

namespace {

std::filesystem::path FreshDataDir(const char* name) {
    auto dir = std::filesystem::temp_directory_path() /
               (std::string("rr-bench-") + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    return dir;
}

game::GameOptions Options(const std::filesystem::path& data) {
    game::GameOptions o;
    o.contentDir = RR_TEST_CONTENT_DIR;
    o.dataDir = data;
    return o;
}

// From an empty data folder to the first frame of Level_0, headless: the game-time wait of the
// loading bar runs at full speed.
void BM_BootToLevel0(benchmark::State& state) {
    const auto dir = FreshDataDir("boot");
    int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(dir);
        state.ResumeTiming();
        game::Game g(Options(dir));
        g.Boot();
        while (g.engine().scenes.activeScene()->name() != "Level_0" && !g.loadFailed()) g.Frame();
        g.Frame();
        frames = g.engine().time.frameCount;
    }
    state.counters["frames"] = double(frames);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_BootToLevel0)->Unit(benchmark::kMillisecond);

void BM_EmptyFrame(benchmark::State& state) {
    engine::Engine e;
    engine::Engine::Scope scope(e);
    e.scenes.CreateScene("Empty");
    for (auto _ : state) e.Frame(1.0f / 60);
}
BENCHMARK(BM_EmptyFrame);

// A frame of the loaded first level with nothing happening in it.
void BM_Level0IdleFrame(benchmark::State& state) {
    const auto dir = FreshDataDir("idle");
    game::Game g(Options(dir));
    g.Boot();
    while (g.engine().scenes.activeScene()->name() != "Level_0" && !g.loadFailed()) g.Frame();
    for (int i = 0; i < 120; ++i) g.Frame();
    for (auto _ : state) g.Frame();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Level0IdleFrame);

}  // namespace
