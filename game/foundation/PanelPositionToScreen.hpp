/*
 * Declares two independent interface components: one places a panel on each Open call, the other
 * scrolls an image on each Update.
 */
#pragma once

#include <functional>

#include "engine/Camera.hpp"
#include "engine/Component.hpp"
#include "engine/ui/RawImage.hpp"

namespace game {

// Places a pop-up panel beside a point of the battlefield, inside the screen.
class PanelPositionToScreen : public engine::Component {
  public:
    RR_COMPONENT(PanelPositionToScreen)
    using Completed = std::function<void()>;
    // `position` sets the x and decides on a camera move, `pointWindow` gives the panel's height
    // on the screen. An empty callback is allowed.
    void Open(engine::Vec3 position, engine::Vec3 pointWindow, Completed completedCallback);
    static float GetPrecent(float value, float precent) { return value * precent / 100; }
    void Serialize(engine::Archive& a) override;

  protected:
    void Start() override;

  private:
    void Place(float x, float arrowX, engine::Vec3 pointWindow, const Completed& completed);

    engine::Handle<engine::GameObject> _arrow;
    engine::Handle<engine::Camera> _camera;
    // Screen size in pixels. Start overwrites any loaded values, and Open calls Start while either
    // is 0 or less.
    float _width = 0, _height = 0;
};

// Scrolls a textured background.
class SliceBackground : public engine::Component {
  public:
    RR_COMPONENT(SliceBackground)
    void ScrollingBG();
    void Serialize(engine::Archive& a) override {
        a("_rawImage", _rawImage);
        a("_speed", _speed);
    }

  protected:
    void Update() override { ScrollingBG(); }

  private:
    engine::Handle<engine::RawImage> _rawImage;
    // Texture rectangle units per second, so the speed does not depend on the frame rate.
    engine::Vec2 _speed{};
};

}  // namespace game
