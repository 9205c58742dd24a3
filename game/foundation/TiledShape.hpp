#pragma once

#include <vector>

#include "engine/Component.hpp"

namespace game {

// The outline a level map gave an object, in world units around the object's position.
class TiledShape : public engine::Component {
  public:
    RR_COMPONENT(TiledShape)
    engine::Vec2 _size{};
    std::vector<engine::Vec2> _polygon;  // empty for rectangles and points
    bool _isEllipse = false;

    // The outline in world coordinates: the polygon, or the rectangle's corners.
    std::vector<engine::Vec2> WorldOutline() const;
    void Serialize(engine::Archive& a) override {
        a("_size", _size);
        a("_polygon", _polygon);
        a("_isEllipse", _isEllipse);
    }
};

}  // namespace game
