/*
 * Saves and loads a raw image's texture and uvRect, the latter as x, y, width and height.
 */
#include "engine/ui/RawImage.hpp"

#include <array>

namespace engine {

void RawImage::Serialize(Archive& a) {
    Graphic::Serialize(a);
    a("texture", texture);
    std::array<float, 4> uv{uvRect.x, uvRect.y, uvRect.width, uvRect.height};
    a("uvRect", uv);
    if (a.Loading()) uvRect = {uv[0], uv[1], uv[2], uv[3]};
}

}  // namespace engine
