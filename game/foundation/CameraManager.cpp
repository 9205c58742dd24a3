/*
 * Moves a camera rig vertically, either by following a drag each frame or by easing to a requested
 * height in a coroutine, and separately jolts an object for a moment. Dragging and the coroutine
 * write the same rig position, so a held drag stops the coroutine first. The completion callback
 * waits in a member, where either a finished or a cancelled move can pick it up and call it once.
 */
#include "foundation/CameraManager.hpp"

#include "engine/Input.hpp"

namespace game {

CameraManager* CameraManager::Get() {
    return engine::Engine::Current().InstanceSlot<CameraManager>().Get();
}

void CameraManager::Serialize(engine::Archive& a) {
    a("_target", _target);
    a("_limitPositionY", _limitPositionY);
    a("offset", offset);
    a("_camera", _camera);
    a("_isTry", _isTry);
}

void CameraManager::Awake() {
    engine::TakeSlotIfEmpty(this);
    if (!_camera) _camera = engine::Camera::main();
}

void CameraManager::Start() {
    engine().time.targetFrameRate = 60;
}

void CameraManager::Update() {
    if (_isTry) Move();
}

void CameraManager::Move() {
    auto& input = engine().Module<engine::Input>();
    engine::Camera* cam = _camera.Get();
    if (!cam) return;
    engine::GameObject* rig = Rig();
    // The share of the remaining gap closed this frame: 0.25 at 60 frames per second. The clamp
    // keeps a long frame from overshooting, as 0.1 s would otherwise give 1.5.
    const float k = engine::Mathf::Clamp01(15 * engine().time.deltaTime);
    const engine::Vec2 finger = input.mousePosition();
    if (input.GetMouseButtonDown()) _touchStart = cam->ScreenToWorldPoint({finger.x, finger.y, 0});
    auto& p = rig->transform.localPosition;
    if (input.GetMouseButton()) {
        StopMove();
        const float under = cam->ScreenToWorldPoint({finger.x, finger.y, 0}).y;
        // The rig moves against the finger: a finger 2 units above the grabbed point asks for a
        // rig 2 units lower.
        float wanted = p.y - (under - _touchStart.y);
        // A drag may pass the limits by the offsets; with the defaults 0 to 10 and -1, 1 the range
        // is -1 to 11.
        wanted = engine::Mathf::Clamp(wanted, _limitPositionY.x + offset.x,
                                      _limitPositionY.y + offset.y);
        p.y += (wanted - p.y) * k;
        return;
    }
    const float lower = _limitPositionY.x, upper = _limitPositionY.y;
    // With no finger down, a rig inside that extra margin eases back to the limit: from 10.5
    // towards 10, reaching 10.375 after one frame at k = 0.25.
    if (p.y > upper && p.y < upper + offset.y)
        p.y += (upper - p.y) * k;
    else if (p.y < lower && p.y > lower + offset.x)
        p.y += (lower - p.y) * k;
}

void CameraManager::StopMove() {
    if (!IsRunning(_moveRoutine)) return;
    StopCoroutine(_moveRoutine);
    // Handle and callback are cleared before the call, so a callback that starts another move does
    // not have its new state wiped afterwards.
    _moveRoutine = {};
    if (auto callback = std::move(_pendingCallback)) {
        _pendingCallback = nullptr;
        callback();  // at the position reached, so a waiting panel is still placed
    }
}

void CameraManager::MoveToPointMax(engine::Vec3 position, Completed callback) {
    StopMove();
    _moveRoutine = StartCoroutine(MoveToPoint(position, true, std::move(callback)));
}

void CameraManager::MoveToPointMin(engine::Vec3 position, Completed callback) {
    StopMove();
    _moveRoutine = StartCoroutine(MoveToPoint(position, false, std::move(callback)));
}

// The goal is clamped to the limits without the drag margin. The gap is signed by direction, so a
// rig already past its goal finishes at once: moving up to 8 from 9 gives -1, and the callback
// runs without any movement. Otherwise the move ends within 0.1 of the goal, without snapping to
// it.
engine::Routine CameraManager::MoveToPoint(engine::Vec3 position, bool up, Completed callback) {
    _pendingCallback = std::move(callback);
    for (;;) {
        auto& p = Rig()->transform.localPosition;
        const float goal = engine::Mathf::Clamp(position.y, _limitPositionY.x, _limitPositionY.y);
        const float gap = up ? goal - p.y : p.y - goal;
        if (gap <= 0.1f) break;
        const float k = engine::Mathf::Clamp01(15 * engine().time.deltaTime);
        p.y += (goal - p.y) * k;
        co_await engine::WaitFrame();
    }
    _moveRoutine = {};
    if (auto cb = std::move(_pendingCallback)) {
        _pendingCallback = nullptr;
        cb();
    }
}

CameraShake* CameraShake::Get() {
    return engine::Engine::Current().InstanceSlot<CameraShake>().Get();
}

void CameraShake::Shake(float strenghtMin, float strenghtMax) {
    if (_shakeRoutine) StopCoroutine(_shakeRoutine);
    _shakeRoutine = StartCoroutine(ShakeRoutine(strenghtMin, strenghtMax));
}

// Each frame's random step adds to the last one, so the object wanders for 0.2 s, about 12 steps
// at 60 frames per second, before the position read at the beginning is put back.
engine::Routine CameraShake::ShakeRoutine(float strenghtMin, float strenghtMax) {
    const engine::Vec3 start = transform().localPosition;
    float elapsed = 0;
    while (elapsed < 0.2f) {
        auto& p = transform().localPosition;
        p.x += engine().random.Range(strenghtMin, strenghtMax);
        p.y += engine().random.Range(strenghtMin, strenghtMax);
        elapsed += engine().time.deltaTime;
        co_await engine::WaitFrame();
    }
    transform().localPosition = start;
    _shakeRoutine = {};
}

}  // namespace game
