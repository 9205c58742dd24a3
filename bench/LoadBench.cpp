/*
 * Times the conversion of a generated Tiled map into scene nodes at growing numbers of spots and
 * outline points. GeneratedMap builds the map before the timed loop, which then converts that same
 * document again on each pass with a configured engine. The first three argument pairs raise only
 * the spots and the last two only the outline points, so the cost of each shows apart.
 */
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "Game.hpp"
#include "battle/BattleComponents.hpp"
#include "engine/Engine.hpp"
#include "engine/Prefab.hpp"
#include "foundation/TiledLevel.hpp"

namespace {

using engine::Json;

// A map of `spots` resting spots in a grid, and one walkable area whose outline is a circle of
// `points` points.
Json GeneratedMap(int spots, int points) {
    Json objects = Json::array();
    int id = 1;
    Json circle = Json::array();
    for (int i = 0; i < points; ++i) {
        const double a = 2 * M_PI * i / points;
        // Polygon points are offsets from the object's own x and y, so this circle of radius 1000
        // is centred at (1600, 1600), the middle of a map 100 * 32 = 3200 pixels wide and high.
        circle.push_back({{"x", 1000 * std::cos(a)}, {"y", 1000 * std::sin(a)}});
    }
    objects.push_back({{"id", id++},
                       {"name", "Field"},
                       {"type", "Walkable"},
                       {"x", 1600},
                       {"y", 1600},
                       {"polygon", circle}});
    // Rows of 300 spots, 6 pixels apart both ways: spot 301 lands at (706, 706). The remainder
    // wraps y after 300 rows, so spot 90000 is back at (700, 700), on top of spot 0.
    for (int i = 0; i < spots; ++i)
        objects.push_back({{"id", id++},
                           {"name", "Spot_" + std::to_string(i)},
                           {"type", "RestSpot"},
                           {"x", 700 + (i % 300) * 6},
                           {"y", 700 + (i / 300) * 6 % 1800}});
    return {
        {"width", 100},
        {"height", 100},
        {"tilewidth", 32},
        {"tileheight", 32},
        {"properties", Json::array({{{"name", "template"}, {"value", "templates/LevelCommon"}}})},
        {"layers",
         Json::array({{{"type", "objectgroup"}, {"name", "All"}, {"objects", objects}}})}};
}

// The map part of a level load: checking the map and turning it into expanded scene nodes.
void BM_MapToNodes(benchmark::State& state) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("rr-bench-load-" + std::to_string(::getpid()));
    engine::EngineConfig config;
    config.contentDir = RR_TEST_CONTENT_DIR;
    config.dataDir = dir;
    engine::Engine e(config);
    engine::Engine::Scope scope(e);
    game::ConfigureEngine(e);
    game::PrepareBattleEngine(e);
    const Json map = GeneratedMap(int(state.range(0)), int(state.range(1)));
    size_t nodes = 0;
    for (auto _ : state) {
        const Json out = game::TiledLevel::ToNodes(e, map, "levels/Generated.tmj");
        nodes = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["nodes"] = double(nodes);
    state.SetComplexityN(state.range(0) + state.range(1));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_MapToNodes)
    ->Args({1000, 100})
    ->Args({10000, 100})
    ->Args({100000, 100})
    ->Args({100, 10000})
    ->Args({100, 100000})
    ->Unit(benchmark::kMillisecond);

}  // namespace
