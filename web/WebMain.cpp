// The game in a browser page: the desktop's window and game, one frame per animation frame, the
// store's folder kept in the browser's database. The page (shell.html) fetches the pictures for
// the screen's density, loads the saved folder, then starts main().
#include <emscripten.h>
#include <emscripten/html5.h>

#include <memory>
#include <string>

#include "app/Driver.hpp"
#include "app/Options.hpp"
#include "engine/Atlas.hpp"
#include "engine/Camera.hpp"
#include "engine/Debug.hpp"
#include "engine/PlayerPrefs.hpp"
#include "engine/ui/RectTransform.hpp"
#include "frontend/Window.hpp"

namespace {

constexpr const char* kContentDir = "/content";
constexpr const char* kArtDir = "/art";
constexpr const char* kDataDir = "/data";

struct Page {
    std::unique_ptr<frontend::Window> window;
    engine::Atlas atlas;
    std::shared_ptr<app::DriverClock> clock;
    std::unique_ptr<game::Game> game;
    std::unique_ptr<app::Driver> driver;  // the page's state for tests and the console
    bool levelShown = false;
    std::string answer;
};

Page* g_page = nullptr;

// The page's side (index.html).
EM_JS(void, PageFlush, (), {
    if (Module.rrFlush) Module.rrFlush();
});
EM_JS(void, PageShowError, (const char* key, const char* detail), {
    if (Module.rrShowError) Module.rrShowError(UTF8ToString(key), UTF8ToString(detail));
});
// Until the level shows: when the first frame and the level's first frame were drawn, how long
// each took to work out and the game time at the level (the boot's bar eases in over game time).
EM_JS(void, PageShown, (int level, double workMs, double gameTime), {
    if (!Module.rrFirstFrame) {
        Module.rrFirstFrame = performance.now();
        Module.rrFirstFrameWork = workMs;
    }
    Module.rrLongestBootFrame = Math.max(Module.rrLongestBootFrame || 0, workMs);
    if (level && !Module.rrLevelShown) {
        Module.rrLevelShown = performance.now();
        Module.rrLevelFrameWork = workMs;
        Module.rrLevelGameTime = gameTime;
    }
});

// Copies the store's folder out to the browser's database; a copy asked for while one runs
// follows it.
void Flush() {
    PageFlush();
}

void Fail(const std::string& key, const std::string& detail) {
    engine::Debug::LogError(detail);
    PageShowError(key.c_str(), detail.c_str());
}

void Step(void*) {
    Page& page = *g_page;
    engine::Engine& e = page.game->engine();
    const double start = emscripten_get_now();
    if (!page.window->Frame(e)) {
        emscripten_cancel_main_loop();
        Flush();
        return;
    }
    if (!page.levelShown) {
        page.levelShown =
            e.scenes.activeScene() && e.scenes.activeScene()->name().rfind("Level", 0) == 0;
        PageShown(page.levelShown, emscripten_get_now() - start, e.time.time);
    }
}

}  // namespace

extern "C" {

// The picture scale for a screen density, by the atlas's own rule; the page fetches that one.
EMSCRIPTEN_KEEPALIVE int rr_atlas_scale(float density) {
    return engine::Atlas::ScaleFor(density);
}

// A driver line (scene, find, get, pref, prefs, tap ...) and its one-line JSON answer.
EMSCRIPTEN_KEEPALIVE const char* rr_command(const char* line) {
    if (!g_page || !g_page->driver) return "{\"ok\":false,\"error\":\"not started\"}";
    engine::Engine::Scope scope(g_page->game->engine());
    g_page->answer = g_page->driver->AnswerLine(line).value_or("{}");
    return g_page->answer.c_str();
}

// The page was hidden or is going away: the lifecycle of a phone's app sent to the background,
// whose pause saves the store (and so copies it out).
EMSCRIPTEN_KEEPALIVE void rr_page_hidden(int hidden) {
    if (!g_page || !g_page->game) return;
    engine::Engine& e = g_page->game->engine();
    engine::Engine::Scope scope(e);
    e.SetFocus(!hidden);
    e.SetPause(hidden != 0);
    Flush();
}
}

int main(int argc, char** argv) {
    std::string error;
    auto options = app::ParseOptions(argc, argv, error);
    if (!options) options.emplace();
    static Page page;
    g_page = &page;

    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
    const double ratio = emscripten_get_device_pixel_ratio();
    frontend::WindowOptions wo;
    wo.width = int(cssWidth);
    wo.height = int(cssHeight);
    page.window = frontend::Window::Open(wo, error);
    if (!page.window) {
        Fail("web_no_webgl", error);
        return 1;
    }
    page.clock = std::make_shared<app::DriverClock>();
    game::GameOptions go = app::MakeGameOptions(*options, page.clock, false);
    go.contentDir = kContentDir;
    go.dataDir = kDataDir;
    try {
        page.atlas =
            engine::Atlas::LoadForScreen(kArtDir, float(cssWidth * ratio / 360.0), go.contentDir);
    } catch (const std::exception& e) {
        Fail("web_load_failed", std::string("the pictures cannot be used: ") + e.what());
        return 1;
    }
    if (!page.window->UseAtlas(page.atlas, error)) {
        Fail("web_load_failed", "the pictures cannot be used: " + error);
        return 1;
    }
    page.game = std::make_unique<game::Game>(go);
    page.driver = std::make_unique<app::Driver>(*page.game, page.clock);
    app::AddAutoplayCommand(*page.driver, page.game->engine());
    // Where an object is on the game's screen (origin bottom left), so a test can touch it.
    page.driver->SetCommand("screen", [](const app::Driver::Args& a) {
        engine::Engine& e = g_page->game->engine();
        engine::GameObject* g = a.rest.empty() ? nullptr : e.Find(a.rest);
        if (!g) return app::Driver::Error("no object at \"" + a.rest + "\"");
        engine::Vec2 p;
        if (const auto* rt = g->GetComponent<engine::RectTransform>()) {
            p = rt->WorldCenter();
        } else if (engine::Camera* cam = engine::Camera::main()) {
            const auto s = cam->WorldToScreenPoint(g->transform.Position());
            p = {s.x, s.y};
        } else {
            return app::Driver::Error("no camera");
        }
        engine::Json out = app::Driver::Ok();
        out["x"] = p.x;
        out["y"] = p.y;
        out["width"] = e.application.screenWidth;
        out["height"] = e.application.screenHeight;
        return out;
    });
    {
        engine::Engine::Scope scope(page.game->engine());
        // Every moment the desktop store syncs (pause, focus loss, quit, scene change) and the
        // end of every batch copy the folder out.
        page.game->engine().prefs().SetOnDurable(Flush);
    }
    if (!page.game->Boot()) {
        Fail("web_load_failed", "the game could not start");
        return 1;
    }
    emscripten_set_main_loop_arg(Step, nullptr, 0, false);
    return 0;
}
