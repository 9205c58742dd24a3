#pragma once

#include <string>

#include "engine/Engine.hpp"

namespace engine {

// A picture in the world: drawn by the window build centred on its object, `size` world units
// across (times the object's scale). Higher sorting orders draw on top; ties by lower y first, so
// nearer fighters cover farther ones.
class SpriteRenderer : public Component {
  public:
    RR_COMPONENT(SpriteRenderer)
    std::string sprite;  // resource name; empty draws a plain rectangle in `color`
    Color color{};
    Vec2 size{1, 1};
    int sortingOrder = 0;
    bool flipX = false;
    void Serialize(Archive& a) override {
        a("sprite", sprite);
        a("color", color);
        a("size", size);
        a("sortingOrder", sortingOrder);
        a("flipX", flipX);
    }
};

}  // namespace engine
