#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Engine.hpp"

namespace game {

struct GameOptions {
    std::filesystem::path contentDir;
    std::filesystem::path dataDir;
    uint64_t seed = 1;
    bool headless = true;
    std::string language;  // "en" or "ru": the device language; empty keeps English
    std::shared_ptr<engine::WallClock> wallClock;
};

// Registers every component of every layer with an engine.
void RegisterAllComponents(engine::ComponentRegistry& registry);
// Everything a game needs of an engine before its first scene: components, animation state
// behaviours, and the frame-loop modules in their order.
void ConfigureEngine(engine::Engine& engine);

// One game: its engine with every component registered and the boot and level scenes known.
class Game {
  public:
    explicit Game(GameOptions options);
    ~Game();

    engine::Engine& engine() { return *engine_; }
    // Loads the boot scene; false when it could not load.
    bool Boot();
    void Frame() { engine_->Frame(1.0f / 60.0f); }
    // A scene failed to load since start (the error line was logged).
    bool loadFailed() const { return loadFailed_; }
    const std::string& lastLoadError() const { return lastLoadError_; }

  private:
    std::unique_ptr<engine::Engine> engine_;
    engine::Subscription loadFailedSub_;
    bool loadFailed_ = false;
    std::string lastLoadError_;
};

}  // namespace game
