#include "tutors/TutorStep.hpp"

#include "engine/Camera.hpp"
#include "engine/Tween.hpp"
#include "engine/ui/RectTransform.hpp"
#include "foundation/Saves.hpp"

namespace game {

void TutorStep::Serialize(engine::Archive& a) {
    a("_buttons", _buttons);
    a("_downUpFeedbakcs", _downUpFeedbakcs);
    a("_disableObjects", _disableObjects);
    a("_disableCell", _disableCell);
    a("_cursor", _cursor);
    a("_shadow", _shadow);
    a("_tutorObject", _tutorObject);
    a("_keyTutor", _keyTutor);
    a.State("_isCompleted", _isCompleted);
    a.State("_isStart", _isStart);
}

void TutorStep::ReadCompleted() {
    _isCompleted = !_keyTutor.empty() && Saves::Get().GetBool(_keyTutor);
}

void TutorStep::Begin() {
    if (_isCompleted) {
        Completed.Raise();
        return;
    }
    if (_isStart) return;
    _isStart = true;
    ActivationButtons(false);
    if (_shadow) _shadow->SetActive(true);
    if (_tutorObject) _tutorObject->SetActive(true);
    if (_cursor) {
        _cursor->transform.SetPosition(TargetPoint());
        _cursor->SetActive(true);
        _scaleCursorRoutine = StartCoroutine(ScaleCursor());
    }
}

void TutorStep::ActivationButtons(bool value) {
    for (auto& b : _buttons)
        if (b) b->interactable = value;
    for (auto& f : _downUpFeedbakcs)
        if (f) f->SetEnabled(value);
    for (auto& o : _disableObjects)
        if (o) o->SetActive(value);
    for (auto& c : _disableCell)
        if (c) c->raycastTarget = value;
    LockExtra(value);
}

void TutorStep::OnOpen() {
    if (_isFinished) return;
    _isFinished = true;
    if (_isStart) ActivationButtons(true);
    StopCursor();
    if (_shadow) _shadow->SetActive(false);
    if (_tutorObject) _tutorObject->SetActive(false);
    _isCompleted = true;
    Completed.Raise();
}

void TutorStep::Store(const std::vector<std::string>& keys) const {
    Saves& saves = Saves::Get();
    auto batch = saves.Batch();
    for (const std::string& key : keys)
        if (!key.empty()) saves.AddBool(key, true);
}

void TutorStep::StopCursor() {
    if (_scaleCursorRoutine) StopCoroutine(_scaleCursorRoutine);
    _scaleCursorRoutine = {};
    if (!_cursor) return;
    engine().Module<engine::TweenModule>().KillTweensOf(*_cursor);
    _cursor->SetActive(false);
}

void TutorStep::OnDestroy() {
    StopCursor();
}

engine::Vec3 TutorStep::TargetPoint() const {
    engine::GameObject* target = Target();
    if (!target) return _cursor ? _cursor->transform.Position() : engine::Vec3{};
    if (auto* rect = target->GetComponent<engine::RectTransform>()) {
        const engine::Vec2 c = rect->WorldCenter();
        return {c.x, c.y, 0};
    }
    // A world object: where it stands on the screen, which is the interface's space.
    const engine::Camera* cam = engine::Camera::main();
    const engine::Vec3 p =
        cam ? cam->WorldToScreenPoint(target->transform.Position()) : target->transform.Position();
    return {p.x, p.y, 0};
}

engine::Routine TutorStep::ScaleCursor() {
    engine::Vec3 point = TargetPoint();
    for (;;) {
        if (TracksTarget()) point = TargetPoint();
        const engine::Vec3 rest{point.x + 40, point.y + 30, 0};
        engine::GameObject& hand = *_cursor;
        engine::TweenRotationZ(hand, 2, 0.2f);
        engine::TweenPosition(hand, point, 0.2f);
        engine::TweenScale(hand, {0.85f, 0.85f, 0.85f}, 0.2f);
        co_await engine::WaitForSeconds(0.4);
        engine::TweenRotationZ(hand, -8, 0.4f);
        engine::TweenPosition(hand, rest, 0.4f);
        engine::TweenScale(hand, engine::Vec3::One(), 0.4f);
        co_await engine::WaitForSeconds(0.5);
    }
}

void TutorManager::Start() {
    if (Saves::Get().GetBool("tutor_completed")) return;
    for (auto& o : _disableObjects)
        if (o) o->SetActive(false);
}

}  // namespace game
