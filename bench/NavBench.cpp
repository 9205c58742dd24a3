/*
 * Times navigation updates for crowds of agents, and the building of the mesh they walk on. Field
 * produces the outlines, FieldMesh builds them once and shares the result between battles, and
 * Battle adds its agents and runs warm-up frames in its constructor, so the timed loop sees a
 * crowd already on the move.
 */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "engine/nav/NavMesh.hpp"
#include "engine/nav/NavWorld.hpp"

namespace {

using engine::NavAgentId;
using engine::NavAgentParams;
using engine::NavMesh;
using engine::NavMeshInput;
using engine::NavWorld;
using engine::NavWorldSettings;
using engine::Vec2;

constexpr float kDt = 1.0f / 60.0f;
constexpr float kWidth = 160, kHeight = 100;

std::vector<Vec2> Box(float x0, float y0, float x1, float y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// A battlefield with rows of blocks and diamonds to walk around.
NavMeshInput Field() {
    NavMeshInput input;
    input.walkable = {Box(0, 0, kWidth, kHeight)};
    // Nine columns (x from 12 to 140) by five rows (y from 10 to 90), each cell with one block and
    // one diamond: 90 obstacles. The diamonds of the last row are centred at y = 100, on the edge
    // of the field.
    for (float x = 12; x < kWidth - 8; x += 16) {
        for (float y = 10; y < kHeight - 8; y += 20) {
            input.obstacles.push_back(Box(x, y, x + 4, y + 3));
            const float cx = x + 8, cy = y + 10;
            input.obstacles.push_back({{cx, cy - 2}, {cx + 2, cy}, {cx, cy + 2}, {cx - 2, cy}});
        }
    }
    return input;
}

const std::shared_ptr<const NavMesh>& FieldMesh() {
    // Built on the first call and kept for the whole run, so a battle's set-up pays for it at most
    // once. A failed build aborts, since no battle can run without a mesh.
    static const std::shared_ptr<const NavMesh> mesh = [] {
        auto built = NavMesh::Build(Field());
        if (!built) {
            std::fprintf(stderr, "%s\n", built.error.c_str());
            std::abort();
        }
        return built.mesh;
    }();
    return mesh;
}

// Half the agents walk between random points; the other half chase one of them, setting a new
// destination every frame the way fighters follow their targets.
struct Battle {
    std::unique_ptr<NavWorld> world;
    std::vector<NavAgentId> ids;
    // Runs parallel to ids and holds indexes into it, not agent ids.
    std::vector<int> chased;  // -1: a walker
    // The fixed seed gives every run with the same arguments the same starting points.
    std::mt19937 rng{12345};

    Vec2 RandomPoint() {
        std::uniform_real_distribution<float> x(1, kWidth - 1), y(1, kHeight - 1);
        return {x(rng), y(rng)};
    }

    Battle(int count, bool avoidance) {
        NavWorldSettings settings;
        settings.maxPathRequestsPerUpdate = 64;  // lets the opening wave settle during warm-up
        world = std::make_unique<NavWorld>(FieldMesh(), settings);
        NavAgentParams params;
        params.avoidance = avoidance;
        for (int i = 0; i < count; ++i) {
            // Odd agents follow the one added just before them: agent 5 chases agent 4. The params
            // are reused, so the stopping distance must be set on each pass. Chasers get their
            // first destination in Frame.
            const bool chaser = i % 2 == 1;
            params.stoppingDistance = chaser ? 1.0f : 0.0f;
            ids.push_back(world->AddAgent(RandomPoint(), params));
            chased.push_back(chaser ? i - 1 : -1);
            if (!chaser) world->SetDestination(ids.back(), RandomPoint());
        }
        for (int i = 0; i < 300; ++i) Frame();
    }

    void Frame() {
        // Destinations are set before the update, so a chaser aims at where its target stood after
        // the previous frame.
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (chased[i] >= 0)
                world->SetDestination(ids[i], world->Position(ids[chased[i]]));
            else if (world->HasArrived(ids[i]))
                world->SetDestination(ids[i], RandomPoint());
        }
        world->Update(kDt);
    }
};

void BM_NavBattleFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Battle battle(count, state.range(1) != 0);
    for (auto _ : state) battle.Frame();
    state.counters["agents"] = count;
    // Inverting the rate gives time per agent and frame: 1000 agents in a 2 ms frame report 2
    // microseconds.
    state.counters["per_agent"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["pending"] = static_cast<double>(battle.world->PendingRequestCount());
}
BENCHMARK(BM_NavBattleFrame)
    ->ArgNames({"agents", "avoidance"})
    ->ArgsProduct({{100, 1000, 5000}, {1, 0}})
    ->Unit(benchmark::kMicrosecond);

void BM_NavMeshBuildField(benchmark::State& state) {
    const NavMeshInput input = Field();
    for (auto _ : state) benchmark::DoNotOptimize(NavMesh::Build(input));
}
BENCHMARK(BM_NavMeshBuildField)->Unit(benchmark::kMillisecond);

}  // namespace
