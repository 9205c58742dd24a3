/*
 * Turns the command line into an Options value and finds the default data and content folders.
 * ParseOptions goes through the words once, checks each value as it is read and stops at the first
 * bad one with a message for the user. The folder functions depend on the environment and on where
 * the binary lies, and are meant for when no folder was given.
 */
#include "app/Options.hpp"

#include "app/AutoplayStrategy.hpp"
#include "app/Words.hpp"

#include <cstdlib>
#include <filesystem>

namespace app {

namespace {
// Writes out only on success, so a failed parse leaves the caller's number alone.
bool ParseInt(const std::string& s, long long lo, long long hi, long long& out) {
    const auto v = ParseWhole(s, lo, hi);
    if (v) out = *v;
    return bool(v);
}
}  // namespace

std::string Usage() {
    return "usage: rampart [--headless] [--data-dir DIR] [--content-dir DIR] [--lang en|ru]\n"
           "               [--seed N] [--script FILE] [--autoplay] [--levels N]\n"
           "               [--strategy greedy|barracks|towers|single] [--balance [--seeds N]]\n"
           "               [--bench skirmish N] [--exit-after SECONDS] [--screenshot FILE.png]\n"
           "               [--fps N] [--stats]\n";
}

// Returns nothing and fills error on the first bad word. A repeated option takes its last value.
// --help only sets a flag, so a bad option after it still fails.
std::optional<Options> ParseOptions(int argc, const char* const* argv, std::string& error) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next word as the value and steps i past it, so the loop does not read it as an
        // option. The word is taken as it stands: `--script --stats` names a script called
        // --stats.
        auto value = [&](const char* what) -> std::optional<std::string> {
            if (i + 1 >= argc) {
                error = a + " needs " + what;
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        long long n = 0;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--balance") {
            o.balance = true;
        } else if (a == "--strategy") {
            auto v = value("a strategy");
            if (!v) return std::nullopt;
            // Checked here but kept as text. Code that later parses the stored name relies on this
            // check.
            if (!ParseStrategy(*v)) {
                error = "--strategy takes greedy, barracks, towers or single, not \"" + *v + "\"";
                return std::nullopt;
            }
            o.strategy = *v;
        } else if (a == "--seeds") {
            auto v = value("a number");
            if (!v) return std::nullopt;
            if (!ParseInt(*v, 1, 100, n)) {
                error = "--seeds takes a number from 1 to 100, not \"" + *v + "\"";
                return std::nullopt;
            }
            o.seeds = int(n);
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--exit-after") {
            auto v = value("a number of seconds");
            if (!v) return std::nullopt;
            // The limit of 86400 seconds is one day.
            if (!ParseInt(*v, 1, 86400, n)) {
                error = "--exit-after takes whole seconds, not \"" + *v + "\"";
                return std::nullopt;
            }
            o.exitAfter = double(n);
        } else if (a == "--stats") {
            o.stats = true;
        } else if (a == "--fps") {
            auto v = value("a number of frames a second");
            if (!v) return std::nullopt;
            if (!ParseInt(*v, 10, 240, n)) {
                error = "--fps takes a whole number from 10 to 240, not \"" + *v + "\"";
                return std::nullopt;
            }
            o.fps = int(n);
        } else if (a == "--screenshot") {
            auto v = value("a file");
            if (!v) return std::nullopt;
            o.screenshot = *v;
        } else if (a == "--data-dir" || a == "--content-dir" || a == "--script" || a == "--lang") {
            auto v = value("a value");
            if (!v) return std::nullopt;
            if (a == "--data-dir") o.dataDir = *v;
            if (a == "--content-dir") o.contentDir = *v;
            if (a == "--script") o.script = *v;
            if (a == "--lang") {
                if (*v != "en" && *v != "ru") {
                    error = "--lang takes en or ru, not \"" + *v + "\"";
                    return std::nullopt;
                }
                o.lang = *v;
            }
        } else if (a == "--seed") {
            auto v = value("a number");
            if (!v) return std::nullopt;
            // Parsed as a signed 64-bit number, so the largest seed is 9223372036854775807. With 0
            // as the lower bound, the cast to unsigned cannot turn a negative number into a huge
            // seed.
            if (!ParseInt(*v, 0, INT64_MAX, n)) {
                error = "--seed takes a whole number, not \"" + *v + "\"";
                return std::nullopt;
            }
            o.seed = uint64_t(n);
        } else if (a == "--levels") {
            auto v = value("a number");
            if (!v) return std::nullopt;
            if (!ParseInt(*v, 1, 1000, n)) {
                error = "--levels takes a number from 1 to 1000, not \"" + *v + "\"";
                return std::nullopt;
            }
            o.levels = int(n);
        } else if (a == "--bench") {
            // The one option with two values: `--bench skirmish 500` steps over three words. Both
            // are fetched before either is checked, so a missing size is reported as such even
            // when the name is wrong.
            auto kind = value("a benchmark name");
            if (!kind) return std::nullopt;
            auto size = value("a size");
            if (!size) return std::nullopt;
            if (*kind != "skirmish" || !ParseInt(*size, 1, 100000, n)) {
                error = "--bench takes: skirmish N";
                return std::nullopt;
            }
            o.bench = *kind;
            o.benchSize = int(n);
        } else {
            error = "unknown option \"" + a + "\"";
            return std::nullopt;
        }
    }
    return o;
}

// XDG_DATA_HOME wins when it is set and not empty. Otherwise the folder lies under HOME:
// /home/user gives /home/user/.local/share/rampart-riot. With HOME unset or empty the path starts
// at the current folder.
std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return (std::filesystem::path(xdg) / "rampart-riot").string();
    const char* home = std::getenv("HOME");
    return (std::filesystem::path(home && *home ? home : ".") / ".local/share/rampart-riot")
        .string();
}

std::string DefaultContentDir(const char* argv0) {
    // Installed next to the binary first, then the source tree it was built from.
    std::error_code ec;
    // Linux gives the running binary's path here, with links resolved. The error code keeps a
    // failure from throwing, and the search is then skipped.
    const auto exe = std::filesystem::canonical("/proc/self/exe", ec);
    if (!ec) {
        // Climbs from the binary's folder and takes the nearest match. For /opt/game/bin/rampart
        // it tries /opt/game/bin, /opt/game and /opt, but not the root itself.
        for (auto dir = exe.parent_path(); !dir.empty() && dir != dir.root_path();
             dir = dir.parent_path())
            if (std::filesystem::exists(dir / "content" / "scenes" / "Boot.json"))
                return (dir / "content").string();
    }
    (void)argv0;
    // Set at build time and returned without a look at whether it exists; RunHeadless tests for
    // the boot scene itself.
    return RR_DEFAULT_CONTENT_DIR;
}

}  // namespace app
