#pragma once

#include "engine/Engine.hpp"

namespace engine {

// An orthographic camera looking down the z axis. Screen points are pixels with the origin at
// the bottom left; z of a screen point is kept as the world depth.
class Camera : public Component {
  public:
    RR_COMPONENT(Camera)
    float orthographicSize = 5;  // half the view height in world units
    float depth = 0;

    // The first camera marked main, else the first camera, in the loaded scenes.
    static Camera* main();
    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    float pixelWidth() const;
    float pixelHeight() const;
    void Serialize(Archive& a) override {
        a("orthographicSize", orthographicSize);
        a("depth", depth);
        a("isMain", isMain);
    }
    bool isMain = true;
};

}  // namespace engine
