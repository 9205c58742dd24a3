#pragma once

#include "battle/IMovement.hpp"
#include "engine/Engine.hpp"
#include "engine/nav/NavMeshAgent.hpp"

namespace game {

class UnitAnimator;

// A warrior's walking: the agent, the facing and the animation speed. Nothing moves before the
// spawn appearance is over.
class MovementCharacter : public engine::Component, public IMovement {
  public:
    RR_COMPONENT(MovementCharacter)

    void Move(const engine::Transform& target) override;
    void Rotation(engine::Vec3 position) override;
    void StopMove() override;

    float MovementSpeed() const { return _movementSpeed; }
    bool IsMove() const { return _isMove; }
    void SetIsMove(bool value) { _isMove = value; }
    bool GetIsSpawn() const { return _isSpawn; }
    void SetIsSpawn(bool value) { _isSpawn = value; }
    engine::NavMeshAgent* GetAgent() const { return _navMeshAgent.Get(); }

    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;

  private:
    engine::Routine SpawnDelay();
    float SquaredVelocity() const;

    float _movementSpeed = 1;
    engine::Handle<engine::NavMeshAgent> _navMeshAgent;
    engine::Handle<UnitAnimator> _animator;
    bool _isMove = false;
    bool _isSpawn = false;
};

}  // namespace game
