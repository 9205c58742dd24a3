#pragma once

#include <cstdint>
#include <vector>

#include "engine/Component.hpp"

namespace game {

// A piece of the level's walkable area (or an obstacle cut out of it), handed to the navigation
// service while enabled. The outline is `_outline` (around the object) when set, else the map
// shape (TiledShape).
class WalkableArea : public engine::Component {
  public:
    RR_COMPONENT(WalkableArea)
    bool IsObstacle() const { return _isObstacle; }
    std::vector<engine::Vec2> WorldOutline() const;
    void Serialize(engine::Archive& a) override;

    std::vector<engine::Vec2> _outline;
    bool _isObstacle = false;
    float _agentRadius = 0;  // > 0 sets the mesh clearance

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    uint64_t _areaId = 0;
};

}  // namespace game
