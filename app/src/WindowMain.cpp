#include <filesystem>
#include <iostream>

#include "app/Driver.hpp"
#include "app/Options.hpp"

#ifdef RR_HAS_FRONTEND
#include "engine/Atlas.hpp"
#include "frontend/Window.hpp"
#endif

namespace app {

int RunWindow(const Options& options, bool& opened) {
    opened = false;
#ifdef RR_HAS_FRONTEND
    frontend::WindowOptions wo;
    wo.exitAfterSeconds = options.exitAfter;
    wo.screenshot = options.screenshot;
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
    try {
        engine::Atlas::LoadForScreen(art, float(wo.width) / 360.0f, go.contentDir);
    } catch (const std::exception& e) {
        std::cerr << "rampart: the pictures cannot be used: " << e.what() << "\n";
        return 3;
    }
    std::error_code ec;
    std::filesystem::create_directories(go.dataDir, ec);
    game::Game game(go);
    if (!game.Boot()) return 3;
    const int code = window->Run(game.engine());
    return game.loadFailed() ? 3 : code;
#else
    (void)options;
    std::cerr << "rampart: this build has no window\n";
    return 2;
#endif
}

}  // namespace app
