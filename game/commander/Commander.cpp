/*
 * Steers the commander frame by frame towards the first order in the queue or, when there is none,
 * a resting spot. On arrival Update starts a coroutine: WaitTarget runs the order's callback,
 * stays for its time and removes it, while Wait pauses and then draws another spot. The two
 * routine handles double as state: a set handle means he is waiting, so it has to be cleared once
 * its routine ends.
 */
#include "commander/Commander.hpp"

#include "commander/CommanderMovement.hpp"
#include "engine/Engine.hpp"
#include "engine/Particles.hpp"

namespace game {

void Commander::Serialize(engine::Archive& a) {
    a("_movementCharacter", _movementCharacter);
    a("_localPoints", _localPoints);
    a("_runEffect", _runEffect);
    a("_point", _point);
    // Written only when saving, and without the callbacks. Loading leaves the queue alone; paid
    // orders come back through SetRestoredTarget.
    if (!a.Loading()) {
        std::vector<engine::Handle<engine::GameObject>> targets;
        for (const auto& t : _buildTargets) targets.push_back(t.transform);
        a("_buildTargets", targets);
        bool waiting = IsWaitingAtTarget(), resting = IsResting();
        a("_isWaitingAtTarget", waiting);
        a("_isResting", resting);
    }
}

void Commander::Awake() {
    if (!_movementCharacter) _movementCharacter = GetComponent<CommanderMovement>();
}

void Commander::Start() {
    _point = GetPoint();
}

void Commander::SetTarget(engine::GameObject* target, float time, Callback callback) {
    _buildTargets.push_back(
        {engine::Handle<engine::GameObject>(target), time, std::move(callback)});
}

void Commander::SetRestoredTarget(int order, engine::GameObject* target, float time,
                                  Callback callback) {
    BuildingTarget t{engine::Handle<engine::GameObject>(target), time, std::move(callback), order};
    // The order being served stays first.
    auto it = _buildTargets.begin();
    // WaitTarget removes whatever is at the front when its time is up, so an order inserted there
    // would be dropped unserved.
    if (_waitTargetRoutine && it != _buildTargets.end()) ++it;
    while (it != _buildTargets.end() && it->order > 0 && it->order < order) ++it;
    // Queued orders 3, 7, 0 and a new 5 give 3, 5, 7, 0; an order of this session has 0 and ends
    // the search.
    _buildTargets.insert(it, std::move(t));
}

engine::GameObject* Commander::GetPoint() {
    if (_localPoints.empty()) return nullptr;
    return _localPoints[size_t(engine().random.Range(0, int(_localPoints.size())))].Get();
}

bool Commander::HasArrived(const engine::GameObject& marker) const {
    const engine::Vec3 at = marker.transform.Position();
    if (engine::Mathf::PlanarDistance(transform().Position(), at) <= kArrival) return true;
    // A path can end short of the marker. Without this test such an order would never count as
    // reached and would hold up the queue behind it.
    return _movementCharacter && _movementCharacter->PathFinishedAt(at);
}

void Commander::StopWalking() {
    if (auto* m = _movementCharacter.Get()) {
        m->SetSpeed(0.5f);
        m->StopMove();
        m->SetIsMove(false);
    }
}

void Commander::ShowRunEffect(bool show) {
    if (_runEffect) _runEffect->SetActive(show);
}

void Commander::Update() {
    // Routines end without clearing their handles when the object is deactivated.
    if (_waitRoutine && !IsRunning(_waitRoutine)) _waitRoutine = {};
    if (_waitTargetRoutine && !IsRunning(_waitTargetRoutine)) _waitTargetRoutine = {};
    // An order whose site is gone has nothing to build.
    while (!_buildTargets.empty() && !_buildTargets.front().transform && !_waitTargetRoutine)
        _buildTargets.pop_front();
    CommanderMovement* movement = _movementCharacter.Get();
    if (!_buildTargets.empty() && !_waitTargetRoutine) {
        // An order cuts a rest short. The resting spot stays the same, since Wait had not drawn a
        // new one, and he returns to it once the queue is empty.
        if (_waitRoutine) {
            StopCoroutine(_waitRoutine);
            _waitRoutine = {};
        }
        engine::GameObject& marker = *_buildTargets.front().transform;
        if (!HasArrived(marker)) {
            if (_runEffect && movement)
                if (auto* fx = _runEffect->GetComponent<engine::ParticleSystem>())
                    fx->sortingOrder = movement->GetIsFront() ? -1 : 0;
            if (movement) {
                movement->SetSpeed(1);
                movement->SetIsMove(true);
                movement->Move(marker.transform);
            }
            ShowRunEffect(true);
        } else {
            StopWalking();
            ShowRunEffect(false);
            _waitTargetRoutine = StartCoroutine(WaitTarget(_buildTargets.front().time));
        }
        return;
    }
    engine::GameObject* point = _point.Get();
    // He stands still without a spot, during a rest and while serving an order; the last case gets
    // here because the branch above skips an order already being served.
    if (!point || _waitRoutine || _waitTargetRoutine) {
        StopWalking();
        ShowRunEffect(false);
    } else if (!HasArrived(*point)) {
        if (movement) {
            movement->SetSpeed(0.5f);
            movement->SetIsMove(true);
            movement->Move(point->transform);
        }
        ShowRunEffect(false);
    } else {
        StopWalking();
        ShowRunEffect(false);
        _waitRoutine = StartCoroutine(Wait(engine().random.Range(1.0f, 3.0f)));
    }
}

engine::Routine Commander::WaitTarget(float time) {
    // Copied: the callback may queue further orders.
    Callback callback = _buildTargets.empty() ? Callback() : _buildTargets.front().callback;
    if (callback) callback();
    co_await engine::WaitForSeconds(time);
    // Removed after the stay, not before: until then the front entry is the order being served,
    // which SetRestoredTarget relies on.
    if (!_buildTargets.empty()) _buildTargets.pop_front();
    _waitTargetRoutine = {};
}

engine::Routine Commander::Wait(float time) {
    co_await engine::WaitForSeconds(time);
    // The draw may give the same spot again; Update then finds him already there and starts
    // another rest.
    _point = GetPoint();
    _waitRoutine = {};
}

}  // namespace game
