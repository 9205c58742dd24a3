#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/Engine.hpp"

namespace fuzz {

// An empty folder of this process for one input, on a memory filesystem when there is one:
// the store syncs to disk, and a disk would make each input cost milliseconds.
inline std::filesystem::path FreshFolder(const std::string& target) {
    namespace fs = std::filesystem;
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    const fs::path dir = base / ("rr-fuzz-" + target + "-" + std::to_string(::getpid()));
    // Gone when the process ends normally.
    static const struct Remove {
        fs::path dir;
        ~Remove() {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    } remove{dir};
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A broken promise is a crash, so libFuzzer keeps the input and the replay fails.
inline void Require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

// An engine over dir/content and dir/data that logs nothing, current while it lives.
struct QuietEngine {
    static engine::EngineConfig Config(const std::filesystem::path& dir) {
        engine::EngineConfig config;
        config.contentDir = dir / "content";
        config.dataDir = dir / "data";
        return config;
    }
    explicit QuietEngine(const std::filesystem::path& dir) : engine(Config(dir)), scope(engine) {
        engine.log.echoToStderr = false;
    }
    engine::Engine engine;
    engine::Engine::Scope scope;
};

}  // namespace fuzz
