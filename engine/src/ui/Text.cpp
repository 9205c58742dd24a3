/*
 * Saves and loads a text's content, font, size and alignment.
 */
#include "engine/ui/Text.hpp"

namespace engine {

void Text::Serialize(Archive& a) {
    Graphic::Serialize(a);
    a("text", text);
    a("font", font);
    a("fontSize", fontSize);
    a("alignment", alignment);
}

}  // namespace engine
