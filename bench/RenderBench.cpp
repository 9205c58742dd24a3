#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "BenchFolder.hpp"
#include "Game.hpp"
#include "engine/Atlas.hpp"
#include "engine/Engine.hpp"
#include "engine/PlayerPrefs.hpp"
#include "engine/Prefab.hpp"
#include "engine/Random.hpp"

#ifdef RR_HAS_FRONTEND
#include "frontend/Window.hpp"

namespace {

std::filesystem::path ArtDir() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "art";
}

game::GameOptions Options(const std::string& name) {
    game::GameOptions o;
    o.contentDir = RR_TEST_CONTENT_DIR;
    o.dataDir = FreshFolder("render-" + name);
    o.seed = 1;
    return o;
}

// Frames until Level_0 is the active scene; false when it never is.
bool RunToLevel(game::Game& game) {
    engine::Engine& e = game.engine();
    for (int i = 0; i < 60 * 60 && !game.loadFailed(); ++i) {
        game.Frame();
        if (e.scenes.activeScene() && e.scenes.activeScene()->name() == "Level_0") return true;
    }
    return false;
}

// Frames until the loading curtain has lifted off the level; false when it stays. Until then it
// covers the screen, and a frame drawn under it measures pictures nobody sees.
bool RunUntilCurtainLifts(game::Game& game) {
    engine::Engine::Scope scope(game.engine());
    for (int i = 0; i < 60 * 10; ++i) {
        const engine::GameObject* alert = game.engine().Find("Canvas/Curtain/Alert");
        if (alert && !alert->activeInHierarchy()) return true;
        game.Frame();
    }
    return false;
}

// Level_0 with `fighters` warriors and enemies standing in view, half of them showing their
// health bar, drawn at 540x960.
struct Battlefield {
    explicit Battlefield(int fighters, const std::string& renderer, std::string& error)
        : game(Options("field")) {
        frontend::WindowOptions wo;
        wo.offscreen = renderer.empty();
        wo.renderer = renderer;
        wo.vsync = false;
        wo.sound = false;
        window = frontend::Window::Open(wo, error);
        if (!window) return;
        atlas = engine::Atlas::LoadForScreen(ArtDir(), 540.0f / 360.0f, RR_TEST_CONTENT_DIR);
        bool ready = window->UseAtlas(atlas, error) && game.Boot();
        // The first start's new-equipment window would cover the field.
        if (ready) game.engine().prefs().SetString("first_open_level_0", "1");
        if (!ready || !RunToLevel(game) || !RunUntilCurtainLifts(game)) {
            if (error.empty()) error = "the level did not load, or its curtain did not lift";
            window.reset();
            return;
        }
        engine::Engine& e = game.engine();
        engine::Engine::Scope scope(e);
        for (int i = 0; i < fighters; ++i) {
            const char* kind = i % 2 ? "templates/MeleeEnemie" : "templates/MeleeUnit";
            const engine::Vec3 at{e.random.Range(0.5f, 8.5f), e.random.Range(1.0f, 15.0f), 0};
            auto& g = engine::Prefab::Instantiate(e, kind, nullptr, at);
            if (i % 4 < 2)
                if (auto* bar = g.FindChild("HealthBar/Bar")) bar->SetActive(true);
        }
        game.Frame();
    }
    game::Game game;
    engine::Atlas atlas;
    std::unique_ptr<frontend::Window> window;
};

// Out of line, so an instruction count can take the measured frames alone
// (valgrind --tool=callgrind --toggle-collect='*MeasuredDraw*').
[[gnu::noinline]] frontend::FrameStats MeasuredDraw(frontend::Window& window, engine::Engine& e) {
    return window.Present(e);
}

void DrawFrames(benchmark::State& state, const std::string& renderer) {
    std::string error;
    Battlefield field(int(state.range(0)), renderer, error);
    if (!field.window) {
        state.SkipWithError(("no renderer: " + error).c_str());
        return;
    }
    engine::Engine::Scope scope(field.game.engine());
    frontend::FrameStats stats;
    // The first drawing resamples the pages for the screen; that is start-up work.
    field.window->Present(field.game.engine());
    // Presenting makes a GPU renderer finish its work; offscreen there is nothing to show.
    if (const char* shot = std::getenv("RR_BENCH_SHOT")) {
        // RR_BENCH_SHOT=PREFIX keeps the measured picture as PREFIX<fighters>.png, to look at.
        std::string ignored;
        field.window->Screenshot(field.game.engine(),
                                 shot + std::to_string(state.range(0)) + ".png", ignored);
    }
    for (auto _ : state) stats = MeasuredDraw(*field.window, field.game.engine());
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["quads"] = stats.quads;
}

// One drawn and presented frame of the battle, CPU time, with SDL's software renderer.
void BM_DrawBattleSoftware(benchmark::State& state) {
    DrawFrames(state, "");
}
BENCHMARK(BM_DrawBattleSoftware)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

// The same through OpenGL, on the display DISPLAY names (run under xvfb-run).
void BM_DrawBattleOpenGL(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run for the OpenGL renderer");
        return;
    }
    DrawFrames(state, "opengl");
}
BENCHMARK(BM_DrawBattleOpenGL)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

// From nothing to the first drawn frame of the level: window, atlas, boot, loading, drawing.
void BM_StartToFirstLevelFrame(benchmark::State& state) {
    for (auto _ : state) {
        std::string error;
        frontend::WindowOptions wo;
        wo.offscreen = true;
        wo.sound = false;
        auto window = frontend::Window::Open(wo, error);
        const auto atlas =
            engine::Atlas::LoadForScreen(ArtDir(), 540.0f / 360.0f, RR_TEST_CONTENT_DIR);
        game::Game game(Options("start"));
        if (!window || !window->UseAtlas(atlas, error) || !game.Boot() || !RunToLevel(game)) {
            state.SkipWithError("the level did not load");
            return;
        }
        engine::Engine::Scope scope(game.engine());
        window->Present(game.engine());
        // The boot's own waits run as fast as frames go here; this is the game time they take.
        state.counters["gameSeconds"] = game.engine().time.time;
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToFirstLevelFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
#endif
