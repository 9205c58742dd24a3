#pragma once

#include "battle/IMovement.hpp"
#include "engine/Component.hpp"
#include "engine/nav/NavMeshAgent.hpp"

namespace game {

class CommanderAnimator;

// The commander's walking on the navigation mesh.
class CommanderMovement : public engine::Component, public IMovement {
  public:
    RR_COMPONENT(CommanderMovement)

    // Only while `IsMove` is set: walks towards the target and shows the walk.
    void Move(const engine::Transform& target) override;
    void Rotation(engine::Vec3 position) override;
    void StopMove() override;
    // Agent speed; the walk plays at 1.5 times its speed when hurrying (speed exactly 1).
    void SetSpeed(float speed);

    bool IsMove() const { return _isMove; }
    void SetIsMove(bool value) { _isMove = value; }
    bool GetIsFront() const { return _isFront; }
    float MovementSpeed() const { return _movementSpeed; }
    void SetMovementSpeed(float value) { _movementSpeed = value; }
    engine::NavMeshAgent* GetAgent() const { return _navMeshAgent.Get(); }
    // The agent has finished a path towards `point` with nothing left to walk: the nearest
    // reachable spot, for a point off the mesh.
    bool PathFinishedAt(engine::Vec3 point) const;

    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;
    void Start() override;

  private:
    float Speed2() const;

    float _movementSpeed = 1;
    engine::Handle<engine::NavMeshAgent> _navMeshAgent;
    engine::Handle<CommanderAnimator> _animator;
    bool _isMove = false;
    bool _isFront = true;
    // The destination last handed to the agent, so a standing order is not planned every frame.
    bool _hasDestination = false;
    engine::Vec3 _destination{};
};

}  // namespace game
