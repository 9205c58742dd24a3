/*
 * Steers the navigation agent and reports its speed and facing to the animator. Move obeys only
 * while `_isMove` is set, which WalkTo does first, and once `_isSpawn` is set by the animation or
 * by the timer started in OnEnable.
 */
#include "battle/FighterMovement.hpp"

#include "battle/EnemieAnimator.hpp"
#include "battle/UnitAnimator.hpp"

namespace game {

template <class Side>
void FighterMovement<Side>::Awake() {
    if (!_navMeshAgent) _navMeshAgent = GetComponent<engine::NavMeshAgent>();
    if (!_animator)
        _animator = gameObject().template GetComponentInChildren<typename Side::Animator>(true);
}

template <class Side>
void FighterMovement<Side>::OnEnable() {
    StartCoroutine(SpawnDelay());
}

template <class Side>
engine::Routine FighterMovement<Side>::SpawnDelay() {
    co_await engine::WaitForSeconds(0.6);
    _isSpawn = true;
}

template <class Side>
void FighterMovement<Side>::Start() {
    if (auto* agent = _navMeshAgent.Get()) {
        agent->SetSpeed(WalkSpeed());
        // The agent must not turn the object: facing is shown by the animator's front flag
        // instead.
        agent->updateRotation = false;
        agent->updateUpAxis = false;
    }
}

template <class Side>
float FighterMovement<Side>::SquaredVelocity() const {
    if (!_navMeshAgent) return 0;
    const engine::Vec3 v = _navMeshAgent->Velocity();
    // The square root is left out, so the animator's "Speed" is squared: a velocity of (3, 4, 0)
    // gives 25.
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

template <class Side>
void FighterMovement<Side>::Move(const engine::Transform& target) {
    if (!_isMove || !_isSpawn) return;
    const engine::Vec3 p = target.Position();
    if (auto* agent = _navMeshAgent.Get()) {
        // Lifts the Stop that an earlier StopMove left on the agent.
        agent->Resume();
        agent->SetDestination(p);
    }
    Rotation(p);
    if (_animator) _animator->PlayMove(SquaredVelocity());
}

template <class Side>
void FighterMovement<Side>::Rotation(engine::Vec3 position) {
    // A point lower on y is in front: from y 2, a target at 1 shows the front, while one at 2 or 3
    // shows the back.
    SetFront(position.y < transform().Position().y);
}

template <class Side>
void FighterMovement<Side>::SetFront(bool value) {
    if (_animator) _animator->SetIsFront(value);
}

template <class Side>
void FighterMovement<Side>::StopMove() {
    if (auto* agent = _navMeshAgent.Get()) agent->Stop();
    if (_animator) _animator->PlayMove(SquaredVelocity());
}

template class FighterMovement<UnitSide>;
template class FighterMovement<EnemieSide>;

}  // namespace game
