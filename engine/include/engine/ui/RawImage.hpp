#pragma once

#include <string>

#include "engine/ui/Graphic.hpp"

namespace engine {

// A texture drawn through a rectangle of texture coordinates; moving the rectangle scrolls a
// repeating texture.
class RawImage : public Graphic {
  public:
    RR_COMPONENT(RawImage)
    std::string texture;
    Rect uvRect{0, 0, 1, 1};

    void Serialize(Archive& a) override;
};

}  // namespace engine
