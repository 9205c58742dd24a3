/*
 * Registers an outline with the navigation service on enable and withdraws it on disable, with
 * _areaId linking the two.
 */
#include "battle/WalkableArea.hpp"

#include "engine/Engine.hpp"
#include "engine/nav/NavMeshAgent.hpp"
#include "foundation/TiledShape.hpp"

namespace game {

void WalkableArea::Serialize(engine::Archive& a) {
    a("_outline", _outline);
    a("_isObstacle", _isObstacle);
    a("_agentRadius", _agentRadius);
}

std::vector<engine::Vec2> WalkableArea::WorldOutline() const {
    if (_outline.empty()) {
        if (auto* shape = GetComponent<TiledShape>()) return shape->WorldOutline();
        return {};
    }
    const engine::Vec3 p = transform().Position();
    std::vector<engine::Vec2> out;
    // Only the position is added, not rotation or scale: an object at (10, 4) turns the point (-1,
    // 2) into (9, 6).
    for (auto v : _outline) out.push_back({p.x + v.x, p.y + v.y});
    return out;
}

void WalkableArea::OnEnable() {
    auto& nav = engine().Module<engine::NavigationModule>();
    if (_agentRadius > 0) nav.SetAgentRadius(_agentRadius);
    auto outline = WorldOutline();
    // Fewer than three points enclose nothing; _areaId then stays 0 and OnDisable has nothing to
    // remove.
    if (outline.size() >= 3) _areaId = nav.AddArea(std::move(outline), _isObstacle);
}

void WalkableArea::OnDisable() {
    if (_areaId) engine().Module<engine::NavigationModule>().RemoveArea(_areaId);
    _areaId = 0;
}

}  // namespace game
