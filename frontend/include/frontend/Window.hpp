#pragma once

#include <memory>
#include <string>

#include "engine/Atlas.hpp"
#include "engine/Engine.hpp"
#include "frontend/Renderer.hpp"

namespace frontend {

struct WindowOptions {
    int width = 540;  // half a phone screen: the game's 1080x1920 interface, scaled
    int height = 960;
    std::string title = "Rampart Riot";
    double exitAfterSeconds = 0;  // 0: run until closed
    std::string screenshot;       // written just before an exit-after ends the run (.png or .bmp)
    int frameRate = 0;            // frames a second; 0 follows the game's target (60 without one)
    // No window: a software renderer over a picture in memory. Also taken when SDL's video
    // driver is "dummy", so frames render and read back with no display.
    bool offscreen = false;
    std::string renderer;  // an SDL render driver ("software", "opengl"); empty lets SDL pick
    bool vsync = true;     // presenting waits for the display (off for measuring)
    bool sound = true;
    bool showStats = false;  // the frame rate and the render time in the top left corner
};

// The game's window. The frame is one call, Frame(), that a loop of the platform's calls once a
// frame: the desktop's Run() below, or the browser's animation callback. Nothing here owns the
// thread.
class Window {
  public:
    ~Window();
    // Nothing and an error text when no window can be opened (no display).
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& error);

    // Pictures and the font for drawing; `atlas` must outlive the window.
    bool UseAtlas(const engine::Atlas& atlas, std::string& error);
    void SetFrameRate(int framesPerSecond) { options_.frameRate = framesPerSecond; }
    int frameRate() const { return options_.frameRate; }
    bool offscreen() const;

    // One frame: the platform's events to the engine (pointer, focus, pause, close), the
    // engine's frame of real time, sound, drawing and presenting. False once the window was
    // closed or the game quit; a close has quit the engine (its state saved) by then.
    bool Frame(engine::Engine& engine);
    // Takes the platform's events only (a scripted run drives the frames itself). False once the
    // window was closed.
    bool PollEvents(engine::Engine& engine);
    // Draws the engine's present state and shows it, without running a frame; the counters of
    // that drawing.
    FrameStats Present(engine::Engine& engine);
    // Draws the engine's present state into the back buffer; the counters of that drawing.
    FrameStats Draw(engine::Engine& engine);
    // Draws the present state and writes it as PNG (or BMP for a .bmp name). False, with
    // `error`, when it cannot be read back or written.
    bool Screenshot(engine::Engine& engine, const std::string& file, std::string& error);

    // The desktop loop: Frame() at the frame rate until the window closes, the game quits or
    // exit-after passes; then the game quits. Returns the process exit code.
    int Run(engine::Engine& engine);

  private:
    struct Impl;
    Window(std::unique_ptr<Impl> impl, const WindowOptions& options);
    std::unique_ptr<Impl> impl_;
    WindowOptions options_;
};

}  // namespace frontend
