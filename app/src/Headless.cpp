#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/Driver.hpp"
#include "app/Options.hpp"

namespace app {

game::GameOptions MakeGameOptions(const Options& o, std::shared_ptr<engine::WallClock> clock,
                                  bool headless) {
    game::GameOptions g;
    g.dataDir = o.dataDir.empty() ? DefaultDataDir() : o.dataDir;
    g.contentDir = o.contentDir.empty() ? DefaultContentDir(nullptr) : o.contentDir;
    g.seed = o.seed;
    g.headless = headless;
    g.language = o.lang;
    g.wallClock = std::move(clock);
    return g;
}

namespace {

// Runs until a level scene is active, at most `seconds` of game time.
bool RunUntilLevel(game::Game& game, double seconds) {
    for (int64_t i = 0; i < int64_t(seconds * 60); ++i) {
        auto* s = game.engine().scenes.activeScene();
        if (s && s->name().rfind("Level_", 0) == 0) return true;
        if (game.loadFailed() || game.engine().quitRequested()) return false;
        game.Frame();
    }
    return false;
}

}  // namespace

int RunHeadless(const Options& options, std::istream& in, std::ostream& out) {
    auto clock = std::make_shared<DriverClock>();
    game::GameOptions go = MakeGameOptions(options, clock, true);
    std::error_code ec;
    std::filesystem::create_directories(go.dataDir, ec);
    if (ec) {
        std::cerr << "cannot create the data folder " << go.dataDir << ": " << ec.message() << "\n";
        return 2;
    }
    if (!std::filesystem::exists(go.contentDir / "scenes" / "Boot.json")) {
        std::cerr << "no game content at " << go.contentDir << " (scenes/Boot.json is missing)\n";
        return 2;
    }
    game::Game game(go);
    Driver driver(game, clock);
    if (!game.Boot()) return 3;

    if (options.autoplay) {
        const bool reached = RunUntilLevel(game, 60);
        if (game.loadFailed()) return 3;
        auto* scene = game.engine().scenes.activeScene();
        engine::Json summary{{"level", scene ? scene->name() : ""},
                             {"reachedLevel", reached},
                             {"gameTime", engine::ShortestDouble(game.engine().time.time)}};
        // The battle comes with the battlefield; until then autoplay stops at the level.
        summary["won"] = false;
        out << engine::Json{{"summary", summary}}.dump() << std::endl;
        engine::Engine::Scope scope(game.engine());
        game.engine().Quit();
        return 0;
    }

    std::string line;
    while (!driver.finished() && std::getline(in, line)) {
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        out << driver.Execute(line).dump() << std::endl;
        if (game.loadFailed()) return 3;
    }
    if (!driver.finished()) {
        engine::Engine::Scope scope(game.engine());
        game.engine().Quit();
    }
    return 0;
}

}  // namespace app
