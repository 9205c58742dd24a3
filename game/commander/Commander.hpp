#pragma once

#include <deque>
#include <vector>

#include "commander/BuildingTarget.hpp"
#include "engine/Component.hpp"

namespace game {

class CommanderMovement;

// The hero who builds: serves the ordered sites first in, first out, and strolls between resting
// spots when there is nothing to build.
class Commander : public engine::Component {
  public:
    RR_COMPONENT(Commander)
    using Callback = BuildingTarget::Callback;

    static constexpr float kArrival = 0.1f;

    // Appends an order; orders are never cancelled or reordered.
    void SetTarget(engine::GameObject* target, float time, Callback callback);
    // An order paid in an earlier session, queued again at load: restored orders go before any
    // order of this session, in purchase order.
    void SetRestoredTarget(int order, engine::GameObject* target, float time, Callback callback);
    // One of the resting spots, uniformly; none when there are none.
    engine::GameObject* GetPoint();

    const std::deque<BuildingTarget>& GetBuildTargets() const { return _buildTargets; }
    engine::GameObject* GetCurrentPoint() const { return _point.Get(); }
    bool IsWaitingAtTarget() const { return bool(_waitTargetRoutine); }
    bool IsResting() const { return bool(_waitRoutine); }
    CommanderMovement* GetMovement() const { return _movementCharacter.Get(); }

    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    engine::Routine Wait(float time);
    engine::Routine WaitTarget(float time);
    void StopWalking();
    void ShowRunEffect(bool show);
    // Within kArrival of the marker, or at the end of a finished path towards it.
    bool HasArrived(const engine::GameObject& marker) const;

    engine::Handle<CommanderMovement> _movementCharacter;
    std::vector<engine::Handle<engine::GameObject>> _localPoints;
    engine::Handle<engine::GameObject> _runEffect;
    engine::Handle<engine::GameObject> _point;
    engine::RoutineHandle _waitRoutine;
    engine::RoutineHandle _waitTargetRoutine;
    std::deque<BuildingTarget> _buildTargets;
};

}  // namespace game
