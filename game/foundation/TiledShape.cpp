/*
 * Gives a shape's outline as world points, adding only the object's position, not its rotation or
 * scale.
 */
#include "foundation/TiledShape.hpp"

namespace game {

std::vector<engine::Vec2> TiledShape::WorldOutline() const {
    const engine::Vec3 p = transform().Position();
    std::vector<engine::Vec2> out;
    if (!_polygon.empty()) {
        for (auto v : _polygon) out.push_back({p.x + v.x, p.y + v.y});
        return out;
    }
    // At (10, 5), a size of 4 by 2 spans (8, 4) to (12, 6).
    const float hx = _size.x / 2, hy = _size.y / 2;
    out = {{p.x - hx, p.y - hy}, {p.x + hx, p.y - hy}, {p.x + hx, p.y + hy}, {p.x - hx, p.y + hy}};
    return out;
}

}  // namespace game
