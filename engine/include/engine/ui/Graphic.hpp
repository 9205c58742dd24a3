#pragma once

#include "engine/GameObject.hpp"

namespace engine {

// Something the interface draws: an image, a label or a raw texture. Only graphics catch taps.
class Graphic : public Component {
  public:
    Color color{};
    // Catches taps (an invisible full-screen image is still a catcher).
    bool raycastTarget = true;

    void Serialize(Archive& a) override;
};

}  // namespace engine
