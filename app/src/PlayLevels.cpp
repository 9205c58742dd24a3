/*
 * Plays levels automatically and reports on each, and builds a balance table from many such runs.
 * PlayLevels runs frames until the autoplay has won enough levels, passing every finished level to
 * a callback. RunBalance calls it for each strategy and seed with a fresh game and data folder,
 * gathers the summaries by level and strategy, and prints them as a Markdown table.
 */
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>

#include "Game.hpp"
#include "app/Autoplay.hpp"
#include "app/Driver.hpp"
#include "app/Options.hpp"
#include "app/StateHash.hpp"

namespace app {

namespace {

// Runs one frame; an exception out of it is one error line and false.
bool GuardedFrame(game::Game& game) {
    // Only standard exceptions become a log line; others pass through to the caller.
    try {
        game.Frame();
        return true;
    } catch (const std::exception& ex) {
        engine::Engine::Scope scope(game.engine());
        engine::Debug::LogError(std::string("A frame failed: ") + ex.what());
    }
    return false;
}

}  // namespace

// Returns 0 when all levels were won, 1 when a level ran out of time or the game quit early, 3
// when a level failed to load, and kPlayFrameFailed when a frame threw. The list of wins is read
// from its start, so it should be empty on entry.
int PlayLevels(game::Game& game, int levels, const std::function<void(const LevelSummary&)>& done) {
    engine::Engine& e = game.engine();
    auto& autoplay = e.Module<AutoplayModule>();
    autoplay.enabled = true;
    int played = 0;
    double levelStart = e.time.time;
    while (played < levels) {
        if (game.loadFailed() || e.quitRequested()) break;
        if (!GuardedFrame(game)) return kPlayFrameFailed;
        // The count played is also the index of the first win not yet reported: with 2 reported
        // and 3 in the list, entry 2 goes out.
        if (autoplay.Won().size() > size_t(played)) {
            done(autoplay.Won()[size_t(played)]);
            ++played;
            // The autoplay takes the chest; the win panel moves on to the next level.
            levelStart = e.time.time;
            continue;
        }
        // Measured in game time since the last win, so the steps between two levels count towards
        // the next one.
        if (e.time.time - levelStart > kLevelTimeLimit) {
            LevelSummary lost = autoplay.Current();
            lost.hash = HashText(BattleStateHash(e));
            done(lost);
            std::cerr << "autoplay: " << lost.level << " not won in " << kLevelTimeLimit
                      << " s of game time\n";
            return 1;
        }
    }
    if (game.loadFailed()) return 3;
    return played == levels ? 0 : 1;
}

namespace {

// Totals for one level under one strategy, over all seeds. Lost runs count in runs and in the
// sums, but times holds wins only.
struct Cell {
    int runs = 0, won = 0;
    std::vector<double> times;
    int64_t earned = 0, spent = 0;
    int purchases = 0, items = 0;
    double stall = 0;
};

// Drops fractions and pads the seconds: 125.9 becomes 2:05.
std::string Minutes(double seconds) {
    std::ostringstream s;
    s << int(seconds) / 60 << ":" << std::setw(2) << std::setfill('0') << int(seconds) % 60;
    return s.str();
}

}  // namespace

int RunBalance(const Options& options, std::ostream& out) {
    std::map<std::pair<std::string, int>, Cell> cells;  // (level, strategy index)
    std::vector<std::string> levelNames;
    bool allWon = true;
    for (size_t si = 0; si < std::size(kStrategies); ++si) {
        for (int k = 0; k < options.seeds; ++k) {
            Options o = options;
            // Each strategy gets the same consecutive seeds, so they are compared on equal terms:
            // a base of 7 with 3 seeds gives 7, 8 and 9.
            o.seed = options.seed + uint64_t(k);
            std::error_code ec;
            // Process id, strategy and seed keep the folders of runs apart, and clearing leftovers
            // first means that no run starts from stored progress.
            const auto dir = std::filesystem::temp_directory_path() /
                             ("rampart-balance-" + std::to_string(::getpid()) + "-" +
                              std::to_string(si) + "-" + std::to_string(k));
            std::filesystem::remove_all(dir, ec);
            std::filesystem::create_directories(dir, ec);
            o.dataDir = dir.string();
            int levelsSeen = 0;
            {
                // Lives in its own block, so the game is destroyed before its data folder is
                // removed.
                game::Game game(MakeGameOptions(o, nullptr, true));
                if (!game.Boot()) return 3;
                game.engine().Module<AutoplayModule>().strategy = kStrategies[si];
                const int code = PlayLevels(game, options.levels, [&](const LevelSummary& s) {
                    // A name is added only when a run gets further than all before it, which keeps
                    // the rows in the order of play.
                    if (levelsSeen >= int(levelNames.size())) levelNames.push_back(s.level);
                    Cell& c = cells[{s.level, int(si)}];
                    ++c.runs;
                    c.won += s.won;
                    if (s.won) c.times.push_back(s.gameTime);
                    c.earned += s.goldEarned;
                    c.spent += s.goldSpent;
                    c.purchases += s.buildingsBought + s.upgradesBought;
                    c.items += s.itemsReceived;
                    c.stall = std::max(c.stall, s.longestStall);
                    ++levelsSeen;
                });
                engine::Engine::Scope scope(game.engine());
                game.engine().Quit();
                // A failed run does not stop the others or the table; it only changes the exit
                // code.
                if (code != 0 || levelsSeen < options.levels) allWon = false;
            }
            std::filesystem::remove_all(dir, ec);
        }
    }
    out << "| level | strategy | won | time to win (median, min-max) | gold earned | gold spent | "
           "purchases | items | longest stall |\n"
        << "| --- | --- | --- | --- | --- | --- | --- | --- | --- |\n";
    for (const std::string& level : levelNames) {
        for (size_t si = 0; si < std::size(kStrategies); ++si) {
            auto it = cells.find({level, int(si)});
            if (it == cells.end()) continue;
            Cell& c = it->second;
            std::sort(c.times.begin(), c.times.end());
            std::string time = "-";
            if (!c.times.empty())
                time = Minutes(c.times[c.times.size() / 2]) + " (" + Minutes(c.times.front()) +
                       "-" + Minutes(c.times.back()) + ")";
            // A cell exists only once a run was counted in it, so runs is not 0. The averages are
            // whole-number divisions, 1000 gold over 3 runs showing as 333, while the stall is the
            // longest of all runs.
            out << "| " << level << " | " << StrategyName(kStrategies[si]) << " | " << c.won << "/"
                << c.runs << " | " << time << " | " << c.earned / c.runs << " | "
                << c.spent / c.runs << " | " << c.purchases / c.runs << " | " << c.items / c.runs
                << " | " << int(c.stall) << " s |\n";
        }
    }
    return allWon ? 0 : 1;
}

}  // namespace app
