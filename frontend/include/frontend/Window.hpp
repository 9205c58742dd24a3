#pragma once

#include <memory>
#include <string>

#include "engine/Engine.hpp"

namespace frontend {

struct WindowOptions {
    int width = 540;  // half a phone screen: the game's 1080x1920 interface, scaled
    int height = 960;
    std::string title = "Rampart Riot";
    double exitAfterSeconds = 0;  // 0: run until closed
    std::string screenshot;       // BMP written just before an exit-after ends the run
};

// The desktop window: draws the world and the interface, feeds mouse input to the engine, and
// runs one frame per display refresh with real frame times.
class Window {
  public:
    ~Window();
    // Nothing and an error text when no window can be opened (no display).
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& error);
    // Until the window closes or the game quits; returns the process exit code.
    int Run(engine::Engine& engine);

  private:
    struct Impl;
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace frontend
