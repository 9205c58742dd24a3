/*
 * Saves and loads the colour and raycast flag of a graphic.
 */
#include "engine/ui/Graphic.hpp"

namespace engine {

void Graphic::Serialize(Archive& a) {
    a("color", color);
    a("raycastTarget", raycastTarget);
}

}  // namespace engine
