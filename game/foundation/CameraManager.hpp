#pragma once

#include <functional>

#include "engine/Camera.hpp"
#include "engine/Engine.hpp"

namespace game {

// Drags the camera rig up and down between eased limits, and moves it to a point with a callback.
class CameraManager : public engine::Component {
  public:
    RR_COMPONENT(CameraManager)
    using Completed = std::function<void()>;
    static CameraManager* Get();

    bool IsTry() const { return _isTry; }
    void SetIsTry(bool value) { _isTry = value; }
    void MoveToPointMin(engine::Vec3 position, Completed callback);
    void MoveToPointMax(engine::Vec3 position, Completed callback);
    engine::Camera* GetCamera() const { return _camera.Get(); }
    void Serialize(engine::Archive& a) override;

    engine::Vec2 offset{-1, 1};

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    void Move();
    engine::Routine MoveToPoint(engine::Vec3 position, bool up, Completed callback);
    void StopMove();
    engine::GameObject* Rig() const { return _target ? _target.Get() : &gameObject(); }

    engine::Handle<engine::GameObject> _target;
    engine::Vec2 _limitPositionY{0, 10};
    engine::Handle<engine::Camera> _camera;
    engine::Vec3 _touchStart{};
    bool _isTry = true;
    engine::RoutineHandle _moveRoutine;
    // A drag that cancels a move still owes its caller the callback.
    Completed _pendingCallback;
};

// A short jolt of the object it sits on (normally the camera).
class CameraShake : public engine::Component {
  public:
    RR_COMPONENT(CameraShake)
    static CameraShake* Get();
    void Shake(float strenghtMin, float strenghtMax);

  protected:
    void Awake() override { engine::TakeSlotIfEmpty(this); }

  private:
    engine::Routine ShakeRoutine(float strenghtMin, float strenghtMax);
    engine::RoutineHandle _shakeRoutine;
};

}  // namespace game
