#pragma once

#include "engine/Engine.hpp"
#include "engine/Math.hpp"

namespace engine {

// The raw finger (or mouse) state for gameplay code, fed by the frontend or the driver.
// "Down" and "up" hold for the frame in which they happened.
class Input : public FrameModule {
  public:
    explicit Input(Engine&) {}
    void PointerDown(Vec2 screen);
    void PointerMove(Vec2 screen) { position_ = screen; }
    void PointerUp(Vec2 screen);

    bool GetMouseButtonDown() const { return down_; }
    bool GetMouseButton() const { return held_; }
    bool GetMouseButtonUp() const { return up_; }
    Vec2 mousePosition() const { return position_; }

    void OnEndOfFrame() override {
        down_ = false;
        up_ = false;
    }

  private:
    Vec2 position_{};
    bool down_ = false, held_ = false, up_ = false;
};

inline void Input::PointerDown(Vec2 screen) {
    position_ = screen;
    down_ = true;
    held_ = true;
}

inline void Input::PointerUp(Vec2 screen) {
    position_ = screen;
    up_ = true;
    held_ = false;
}

}  // namespace engine
