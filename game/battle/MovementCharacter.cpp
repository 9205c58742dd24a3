#include "battle/MovementCharacter.hpp"

#include "battle/UnitAnimator.hpp"
#include "equipment/AbilitieManager.hpp"

namespace game {

void MovementCharacter::Serialize(engine::Archive& a) {
    a("_movementSpeed", _movementSpeed);
    a("_navMeshAgent", _navMeshAgent);
    a("_animator", _animator);
    a("_isMove", _isMove);
    a("_isSpawn", _isSpawn);
}

void MovementCharacter::Awake() {
    if (!_navMeshAgent) _navMeshAgent = GetComponent<engine::NavMeshAgent>();
    if (!_animator) _animator = gameObject().GetComponentInChildren<UnitAnimator>(true);
}

void MovementCharacter::OnEnable() {
    StartCoroutine(SpawnDelay());
}

engine::Routine MovementCharacter::SpawnDelay() {
    co_await engine::WaitForSeconds(0.6);
    _isSpawn = true;
}

void MovementCharacter::Start() {
    if (auto* agent = _navMeshAgent.Get()) {
        const AbilitieManager* bonus = AbilitieManager::Get();
        const float precent = bonus ? bonus->GetSpeedPrecent() : 0;
        agent->SetSpeed(_movementSpeed + _movementSpeed * precent / 100);
        agent->updateRotation = false;
        agent->updateUpAxis = false;
    }
}

float MovementCharacter::SquaredVelocity() const {
    if (!_navMeshAgent) return 0;
    const engine::Vec3 v = _navMeshAgent->Velocity();
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

void MovementCharacter::Move(const engine::Transform& target) {
    if (!_isMove || !_isSpawn) return;
    const engine::Vec3 p = target.Position();
    if (auto* agent = _navMeshAgent.Get()) {
        agent->Resume();
        agent->SetDestination(p);
    }
    Rotation(p);
    if (_animator) _animator->PlayMove(SquaredVelocity());
}

void MovementCharacter::Rotation(engine::Vec3 position) {
    if (_animator) _animator->SetIsFront(position.y < transform().Position().y);
}

void MovementCharacter::StopMove() {
    if (auto* agent = _navMeshAgent.Get()) agent->Stop();
    if (_animator) _animator->PlayMove(SquaredVelocity());
}

}  // namespace game
