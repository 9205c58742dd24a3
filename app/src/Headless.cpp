/*
 * Runs the game without a window, either as an automatic playthrough or by reading commands line
 * by line and writing the answers. RunHeadless checks the folders, builds a session that joins
 * clock, game and driver, boots the game and then takes one of the two paths, and its return value
 * is the exit code.
 */
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/Autoplay.hpp"
#include "app/Driver.hpp"
#include "app/Options.hpp"
#include "app/StateHash.hpp"
#include "engine/JsonText.hpp"

namespace app {

game::GameOptions MakeGameOptions(const Options& o, std::shared_ptr<engine::WallClock> clock,
                                  bool headless) {
    game::GameOptions g;
    // An empty folder option stands for the default one.
    g.dataDir = o.dataDir.empty() ? DefaultDataDir() : o.dataDir;
    g.contentDir = o.contentDir.empty() ? DefaultContentDir(nullptr) : o.contentDir;
    g.seed = o.seed;
    g.headless = headless;
    g.language = o.lang;
    g.wallClock = std::move(clock);
    return g;
}

namespace {

// Plays `levels` levels from the stored progress; one summary line per level.
int RunAutoplay(game::Game& game, int levels, std::ostream& out) {
    return PlayLevels(game, levels, [&out](const LevelSummary& summary) {
        out << engine::DumpJson({{"summary", summary.ToJson()}}) << std::endl;
    });
}

}  // namespace

// The game and the driver share one clock, so the `clock` command moves the time the game sees.
// The members must be declared in the order clock, game, driver, since each is built from those
// ahead of it.
HeadlessSession::HeadlessSession(const Options& options)
    : clock(std::make_shared<DriverClock>()),
      game(MakeGameOptions(options, clock, true)),
      driver(game, clock) {
    AddAutoplayCommand(driver, game.engine());
}

void AddAutoplayCommand(Driver& driver, engine::Engine& e) {
    driver.SetCommand("autoplay", [&e](const Driver::Args& a) {
        if (a.words.size() != 1 || (a.words[0] != "on" && a.words[0] != "off"))
            return Driver::Error("autoplay on|off");
        e.Module<AutoplayModule>().enabled = a.words[0] == "on";
        return Driver::Ok();
    });
}

int RunHeadless(const Options& options, std::istream& in, std::ostream& out) {
    // Needed only for its two folders, so it goes without a clock; the session makes its own
    // options.
    const game::GameOptions go = MakeGameOptions(options, nullptr, true);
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
    HeadlessSession session(options);
    game::Game& game = session.game;
    Driver& driver = session.driver;
    engine::Engine& e = game.engine();
    if (!game.Boot()) return 3;

    if (options.autoplay) {
        // Dereferenced unchecked: the strategy must be a name that ParseStrategy knows, as
        // ParseOptions makes sure.
        e.Module<AutoplayModule>().strategy = *ParseStrategy(options.strategy);
        const int code = RunAutoplay(game, options.levels, out);
        engine::Engine::Scope scope(e);
        e.Quit();
        return code;
    }

    std::string line;
    while (!driver.finished() && std::getline(in, line)) {
        const auto answer = driver.AnswerLine(line);
        if (!answer) continue;
        // Written and flushed before the failure checks, so the command that ended the session
        // still gets its answer.
        out << *answer << std::endl;
        if (game.loadFailed()) return 3;
        if (driver.frameFailed()) {
            engine::Engine::Scope scope(e);
            engine::Debug::LogError("A frame failed; the session ends");
            return kPlayFrameFailed;
        }
    }
    // Input ended without `quit`, so the engine is told here.
    if (!driver.finished()) {
        engine::Engine::Scope scope(e);
        e.Quit();
    }
    // A script that could not be read to its end did not run: that is no success.
    if (in.bad()) {
        std::cerr << "rampart: reading the commands failed before their end\n";
        return 2;
    }
    return 0;
}

}  // namespace app
