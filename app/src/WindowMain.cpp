#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/Driver.hpp"
#include "app/Options.hpp"

#ifdef RR_HAS_FRONTEND
#include "engine/Atlas.hpp"
#include "engine/PlayerPrefs.hpp"
#include "frontend/Window.hpp"
#endif

namespace app {

#ifdef RR_HAS_FRONTEND
namespace {

// The store key the settings screen switches: 1 runs the window at 30 frames a second.
constexpr const char* kBatterySaverKey = "battery_saver";
constexpr int kBatterySaverFrameRate = 30;

// A driver script in the window: the commands run as headless, every frame the driver runs is
// shown (drawn only when a screenshot asks, offscreen), and "screenshot FILE" saves the frame.
int RunScript(const Options& options, frontend::Window& window) {
    std::ifstream script(options.script);
    std::error_code ec;
    if (!script || std::filesystem::is_directory(options.script, ec)) {
        std::cerr << "rampart: cannot read the script " << options.script << "\n";
        return 2;
    }
    HeadlessSession session(options);
    game::Game& game = session.game;
    engine::Engine& e = game.engine();
    if (!game.Boot()) return 3;
    Driver& driver = session.driver;
    bool closed = false;
    if (!window.offscreen())
        driver.SetFrameHook([&] {
            if (!window.PollEvents(e)) closed = true;
            window.Present(e);
        });
    driver.SetCommand("screenshot", [&](const Driver::Args& a) {
        if (a.rest.empty()) return Driver::Error("screenshot FILE");
        std::string error;
        if (!window.Screenshot(e, a.rest, error))
            return Driver::Error("cannot write " + a.rest + ": " + error);
        return Driver::Ok();
    });
    std::string line;
    while (!closed && !driver.finished() && std::getline(script, line)) {
        const auto answer = driver.AnswerLine(line);
        if (!answer) continue;
        std::cout << *answer << std::endl;
        if (game.loadFailed()) return 3;
        if (driver.frameFailed()) return 4;
    }
    int code = 0;
    engine::Engine::Scope scope(e);
    if (!options.screenshot.empty() && !driver.finished()) {
        std::string error;
        if (!window.Screenshot(e, options.screenshot, error)) {
            std::cerr << "rampart: cannot write the screenshot " << options.screenshot << ": "
                      << error << "\n";
            code = 2;
        }
    }
    if (!driver.finished()) e.Quit();
    return code;
}

}  // namespace
#endif

int RunWindow(const Options& options, bool& opened) {
    opened = false;
#ifdef RR_HAS_FRONTEND
    frontend::WindowOptions wo;
    wo.exitAfterSeconds = options.exitAfter;
    wo.screenshot = options.screenshot;
    wo.frameRate = options.fps;
#ifdef NDEBUG
    wo.showStats = options.stats;
#else
    wo.showStats = true;  // development builds show what a frame costs
#endif
    std::string error;
    auto window = frontend::Window::Open(wo, error);
    if (!window) {
        std::cerr << "rampart: " << error << "\n";
        return 2;
    }
    opened = true;
    game::GameOptions go = MakeGameOptions(options, nullptr, false);
    // Every picture the content names must be in the atlas the build made beside the binary;
    // one that is missing stops the start with one line naming it.
    std::error_code where;
    const auto art = std::filesystem::read_symlink("/proc/self/exe", where).parent_path() / "art";
    engine::Atlas atlas;
    try {
        atlas = engine::Atlas::LoadForScreen(art, float(wo.width) / 360.0f, go.contentDir);
    } catch (const std::exception& e) {
        std::cerr << "rampart: the pictures cannot be used: " << e.what() << "\n";
        return 3;
    }
    if (!window->UseAtlas(atlas, error)) {
        std::cerr << "rampart: the pictures cannot be used: " << error << "\n";
        return 3;
    }
    std::error_code ec;
    std::filesystem::create_directories(go.dataDir, ec);
    if (!options.script.empty()) return RunScript(options, *window);
    game::Game game(go);
    if (!game.Boot()) return 3;
    if (options.fps == 0) {
        engine::Engine::Scope scope(game.engine());
        if (game.engine().prefs().GetInt(kBatterySaverKey, 0) != 0)
            window->SetFrameRate(kBatterySaverFrameRate);
    }
    const int code = window->Run(game.engine());
    return game.loadFailed() ? 3 : code;
#else
    (void)options;
    std::cerr << "rampart: this build has no window\n";
    return 2;
#endif
}

}  // namespace app
