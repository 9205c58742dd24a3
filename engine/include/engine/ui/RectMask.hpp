#pragma once

#include "engine/GameObject.hpp"

namespace engine {

// Clips what lies below it (drawing and taps) to its own rectangle, as a scroll view's viewport
// needs: an item scrolled out of view cannot be tapped.
class RectMask : public Component {
  public:
    RR_COMPONENT(RectMask)
};

}  // namespace engine
