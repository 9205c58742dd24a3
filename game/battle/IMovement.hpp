#pragma once

#include "engine/GameObject.hpp"

namespace game {

// Walking on the navigation mesh, shared by warriors, enemies and the commander.
class IMovement {
  public:
    virtual ~IMovement() = default;
    virtual void Move(const engine::Transform& target) = 0;
    virtual void Rotation(engine::Vec3 position) = 0;
    virtual void StopMove() = 0;
};

}  // namespace game
