#include "battle/MovementEnemie.hpp"

#include "battle/EnemieAnimator.hpp"

namespace game {

void MovementEnemie::Serialize(engine::Archive& a) {
    a("_movementSpeed", _movementSpeed);
    a("_model", _model);
    a("_navMeshAgent", _navMeshAgent);
    a("_animator", _animator);
    a("_isMove", _isMove);
    a("_isSpawn", _isSpawn);
}

void MovementEnemie::Awake() {
    if (!_navMeshAgent) _navMeshAgent = GetComponent<engine::NavMeshAgent>();
    if (!_animator) _animator = gameObject().GetComponentInChildren<EnemieAnimator>(true);
}

void MovementEnemie::OnEnable() {
    StartCoroutine(SpawnDelay());
}

engine::Routine MovementEnemie::SpawnDelay() {
    co_await engine::WaitForSeconds(0.6);
    _isSpawn = true;
}

void MovementEnemie::Start() {
    if (auto* agent = _navMeshAgent.Get()) {
        agent->SetSpeed(_movementSpeed);
        agent->updateRotation = false;
        agent->updateUpAxis = false;
    }
}

float MovementEnemie::SquaredVelocity() const {
    if (!_navMeshAgent) return 0;
    const engine::Vec3 v = _navMeshAgent->Velocity();
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

void MovementEnemie::Move(const engine::Transform& target) {
    if (!_isMove || !_isSpawn) return;
    const engine::Vec3 p = target.Position();
    if (auto* agent = _navMeshAgent.Get()) {
        agent->Resume();
        agent->SetDestination(p);
    }
    Rotation(p);
    if (_animator) _animator->PlayMove(SquaredVelocity());
}

void MovementEnemie::Rotation(engine::Vec3 position) {
    SetFront(position.y < transform().Position().y);
}

void MovementEnemie::SetFront(bool value) {
    if (_animator) _animator->SetIsFront(value);
}

void MovementEnemie::StopMove() {
    if (auto* agent = _navMeshAgent.Get()) agent->Stop();
    if (_animator) _animator->PlayMove(SquaredVelocity());
}

}  // namespace game
