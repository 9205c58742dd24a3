#pragma once

#include "battle/IMovement.hpp"
#include "engine/Engine.hpp"
#include "engine/nav/NavMeshAgent.hpp"
#include "foundation/ContentRanges.hpp"

namespace game {

// Walking on the mesh for a fighter whose animator (the one in its children) shows the walk and
// the facing. Nothing moves before the spawn appearance is over. Instantiated for warriors and
// enemies in FighterMovement.cpp.
template <class Animator>
class FighterMovement : public engine::Component, public IMovement {
  public:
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

  protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    // The agent's speed, set once at start.
    virtual float WalkSpeed() const { return _movementSpeed; }
    // The fields under their code names; `extra` writes the fighter's own after the speed.
    template <class Extra>
    void SerializeWalk(engine::Archive& a, Extra&& extra);

    float _movementSpeed = 1;

  private:
    engine::Routine SpawnDelay();
    float SquaredVelocity() const;

    engine::Handle<engine::NavMeshAgent> _navMeshAgent;
    engine::Handle<Animator> _animator;
    bool _isMove = false;
    bool _isSpawn = false;
};

template <class Animator>
template <class Extra>
void FighterMovement<Animator>::SerializeWalk(engine::Archive& a, Extra&& extra) {
    a("_movementSpeed", _movementSpeed, ranges::kSpeed);
    extra();
    a("_navMeshAgent", _navMeshAgent);
    a("_animator", _animator);
    a("_isMove", _isMove);
    a("_isSpawn", _isSpawn);
}

}  // namespace game
