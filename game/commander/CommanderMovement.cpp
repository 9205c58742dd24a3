/*
 * Steers the navigation agent towards a target and passes speed and facing to the commander's
 * animator. Move can be called again and again: it gives the agent a new destination only when one
 * is needed. _destination and _hasDestination remember that last order, and PathFinishedAt uses
 * them to tell whether an arrival belongs to the point it is asked about.
 */
#include "commander/CommanderMovement.hpp"
#include "foundation/ContentRanges.hpp"

#include "commander/CommanderAnimator.hpp"

namespace game {

namespace {
constexpr float kSameDestination = 1e-4f;
}

void CommanderMovement::Serialize(engine::Archive& a) {
    a("_movementSpeed", _movementSpeed, ranges::kSpeed);
    a("_navMeshAgent", _navMeshAgent);
    a("_animator", _animator);
    a("_isMove", _isMove);
    a("_isFront", _isFront);
}

void CommanderMovement::Awake() {
    if (!_navMeshAgent) _navMeshAgent = GetComponent<engine::NavMeshAgent>();
    if (!_animator) _animator = gameObject().GetComponentInChildren<CommanderAnimator>(true);
}

void CommanderMovement::Start() {
    if (auto* agent = _navMeshAgent.Get()) {
        // The agent takes the stored speed here; a later SetMovementSpeed changes only the field,
        // while SetSpeed reaches the agent.
        agent->SetSpeed(_movementSpeed);
        agent->updateRotation = false;
        agent->updateUpAxis = false;
    }
}

// The squared length of the velocity: (3, 4, 0) gives 25, not 5. The animator's "Speed" receives
// this square.
float CommanderMovement::Speed2() const {
    if (!_navMeshAgent) return 0;
    const engine::Vec3 v = _navMeshAgent->Velocity();
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

void CommanderMovement::SetSpeed(float speed) {
    if (_navMeshAgent) _navMeshAgent->SetSpeed(speed);
    if (_animator) _animator->SetSpeedAnimator(speed == 1.0f ? 1.5f : 1.0f);
}

void CommanderMovement::Move(const engine::Transform& target) {
    if (!_isMove) return;
    const engine::Vec3 p = target.Position();
    if (auto* agent = _navMeshAgent.Get()) {
        agent->Resume();
        // Plans again for the first order, for a target that has moved, or when the agent has
        // neither a path nor one being planned.
        if (!_hasDestination || engine::Mathf::PlanarDistance(p, _destination) > kSameDestination ||
            (!agent->HasPath() && !agent->PathPending())) {
            agent->SetDestination(p);
            _destination = p;
            _hasDestination = true;
        }
    }
    Rotation(p);
    if (_animator) _animator->PlayMove(Speed2());
}

void CommanderMovement::Rotation(engine::Vec3 position) {
    // A target below the commander turns him to the front; one at the same height or above does
    // not.
    _isFront = position.y < transform().Position().y;
    if (_animator) _animator->SetIsFront(_isFront);
}

void CommanderMovement::StopMove() {
    if (_navMeshAgent) _navMeshAgent->Stop();
    if (_animator) {
        _animator->PlayMove(Speed2());
        _animator->SetIsFront(true);
    }
}

bool CommanderMovement::PathFinishedAt(engine::Vec3 point) const {
    const engine::NavMeshAgent* agent = _navMeshAgent.Get();
    return agent && _hasDestination &&
           engine::Mathf::PlanarDistance(point, _destination) <= kSameDestination &&
           !agent->PathPending() && agent->HasArrived();
}

}  // namespace game
