#include "engine/ui/TapCatcher.hpp"

namespace engine {

// The pass-through to the world is the event system's part: it runs after this returns.
void TapCatcher::OnPointerDown(const PointerEvent&) {
    onClose.Raise();
}

}  // namespace engine
