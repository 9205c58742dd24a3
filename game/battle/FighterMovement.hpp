#pragma once

#include "battle/FighterSide.hpp"
#include "battle/IMovement.hpp"
#include "engine/Component.hpp"
#include "engine/nav/NavMeshAgent.hpp"
#include "foundation/ContentRanges.hpp"

namespace game {

// Walking on the mesh for a fighter whose animator (the one in its children) shows the walk and
// the facing. Nothing moves before the spawn appearance is over. Instantiated for both sides in
// FighterMovement.cpp.
template <class Side>
class FighterMovement : public engine::Component, public IMovement {
  public:
    void Move(const engine::Transform& target) override;
    void Rotation(engine::Vec3 position) override;
    void StopMove() override;
    void SetFront(bool value);
    // The fighters' two orders: walk towards the target, or stand.
    void WalkTo(const engine::Transform& target) {
        _isMove = true;
        Move(target);
    }
    void Halt() {
        StopMove();
        _isMove = false;
    }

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
    engine::Handle<typename Side::Animator> _animator;
    bool _isMove = false;
    bool _isSpawn = false;
};

template <class Side>
template <class Extra>
void FighterMovement<Side>::SerializeWalk(engine::Archive& a, Extra&& extra) {
    a("_movementSpeed", _movementSpeed, ranges::kSpeed);
    extra();
    a("_navMeshAgent", _navMeshAgent);
    a("_animator", _animator);
    a("_isMove", _isMove);
    a("_isSpawn", _isSpawn);
}

}  // namespace game
