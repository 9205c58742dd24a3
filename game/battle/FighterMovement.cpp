#include "battle/FighterMovement.hpp"

#include "battle/EnemieAnimator.hpp"
#include "battle/UnitAnimator.hpp"

namespace game {

template <class Animator>
void FighterMovement<Animator>::Awake() {
    if (!_navMeshAgent) _navMeshAgent = GetComponent<engine::NavMeshAgent>();
    if (!_animator) _animator = gameObject().template GetComponentInChildren<Animator>(true);
}

template <class Animator>
void FighterMovement<Animator>::OnEnable() {
    StartCoroutine(SpawnDelay());
}

template <class Animator>
engine::Routine FighterMovement<Animator>::SpawnDelay() {
    co_await engine::WaitForSeconds(0.6);
    _isSpawn = true;
}

template <class Animator>
void FighterMovement<Animator>::Start() {
    if (auto* agent = _navMeshAgent.Get()) {
        agent->SetSpeed(WalkSpeed());
        agent->updateRotation = false;
        agent->updateUpAxis = false;
    }
}

template <class Animator>
float FighterMovement<Animator>::SquaredVelocity() const {
    if (!_navMeshAgent) return 0;
    const engine::Vec3 v = _navMeshAgent->Velocity();
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

template <class Animator>
void FighterMovement<Animator>::Move(const engine::Transform& target) {
    if (!_isMove || !_isSpawn) return;
    const engine::Vec3 p = target.Position();
    if (auto* agent = _navMeshAgent.Get()) {
        agent->Resume();
        agent->SetDestination(p);
    }
    Rotation(p);
    if (_animator) _animator->PlayMove(SquaredVelocity());
}

template <class Animator>
void FighterMovement<Animator>::Rotation(engine::Vec3 position) {
    SetFront(position.y < transform().Position().y);
}

template <class Animator>
void FighterMovement<Animator>::SetFront(bool value) {
    if (_animator) _animator->SetIsFront(value);
}

template <class Animator>
void FighterMovement<Animator>::StopMove() {
    if (auto* agent = _navMeshAgent.Get()) agent->Stop();
    if (_animator) _animator->PlayMove(SquaredVelocity());
}

template class FighterMovement<UnitAnimator>;
template class FighterMovement<EnemieAnimator>;

}  // namespace game
