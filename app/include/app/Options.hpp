#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct Options {
    bool headless = false;
    bool autoplay = false;
    int levels = 1;
    std::string strategy = "greedy";  // the autoplay's, one of StrategyName
    bool balance = false;             // every strategy on every level, a table
    int seeds = 3;                    // balance: campaigns per strategy, seeds from --seed on
    std::string dataDir;
    std::string contentDir;
    std::string lang;
    std::string script;
    uint64_t seed = 1;
    std::string bench;  // "skirmish"
    int benchSize = 0;
    bool help = false;
    double exitAfter = 0;    // window: close after this many seconds
    std::string screenshot;  // window: a PNG (or BMP) of the last frame before closing
    int fps = 0;             // window: frames a second; 0 follows the game (or the battery saver)
    bool stats = false;      // window: the frame rate and render time in a corner
};

// Parses the command line; nothing and an error text when it is wrong.
std::optional<Options> ParseOptions(int argc, const char* const* argv, std::string& error);
std::string Usage();
// --data-dir, else $XDG_DATA_HOME/rampart-riot, else ~/.local/share/rampart-riot.
std::string DefaultDataDir();
std::string DefaultContentDir(const char* argv0);

}  // namespace app
