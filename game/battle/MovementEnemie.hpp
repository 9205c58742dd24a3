#pragma once

#include "battle/IMovement.hpp"
#include "engine/Engine.hpp"
#include "engine/nav/NavMeshAgent.hpp"

namespace game {

class EnemieAnimator;

// An enemy's walking; no speed bonus. `_isSpawn` is never cleared, so a re-summoned enemy may
// walk at once.
class MovementEnemie : public engine::Component, public IMovement {
  public:
    RR_COMPONENT(MovementEnemie)

    void Move(const engine::Transform& target) override;
    void Rotation(engine::Vec3 position) override;
    void StopMove() override;
    void SetFront(bool value);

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
    engine::Handle<engine::GameObject> _model;
    engine::Handle<engine::NavMeshAgent> _navMeshAgent;
    engine::Handle<EnemieAnimator> _animator;
    bool _isMove = false;
    bool _isSpawn = false;
};

}  // namespace game
