/*
 * Drives one guided step from start to handover. Begin starts the Watch coroutine, which on each
 * pass tests whether the control can be used and moves between Show, which locks the interface and
 * animates the hand, and Hide, which undoes that. OnOpen ends the step, unlocks and raises
 * Completed, the event by which a following step starts. _isStart and _isFinished bound the step's
 * life, while _shown and _locked follow its current display. TutorManager keeps its objects hidden
 * until the phase's key is stored.
 */
#include "tutors/TutorStep.hpp"

#include "buildings/ClickPanel.hpp"
#include "buildings/WorldTapRouter.hpp"
#include "engine/Camera.hpp"
#include "engine/Tween.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/TapCatcher.hpp"
#include "foundation/CameraManager.hpp"
#include "foundation/LevelContext.hpp"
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

namespace {
template <class T>
std::vector<T*> AllIn(const engine::Scene* scene) {
    std::vector<T*> out;
    if (!scene) return out;
    scene->ForEach([&](engine::GameObject& g) {
        if (T* t = g.GetComponent<T>()) out.push_back(t);
    });
    return out;
}
}  // namespace

// A step that waits with its hand hidden is not returned here, though OtherRunning counts it.
TutorStep* TutorStep::Running(engine::Engine& e) {
    for (engine::Scene* s : e.scenes.loadedScenes())
        for (TutorStep* step : AllIn<TutorStep>(s))
            if (step->IsRunning()) return step;
    return nullptr;
}

bool TutorStep::OtherRunning() const {
    for (TutorStep* step : AllIn<TutorStep>(gameObject().scene()))
        if (step != this && step->IsActive()) return true;
    return false;
}

// A step without a key reads as not completed, even if the archive restored _isCompleted as true.
void TutorStep::ReadCompleted() {
    _isCompleted = !_keyTutor.empty() && Saves::Get().GetBool(_keyTutor);
}

void TutorStep::Begin() {
    // A later step may have stored this one meanwhile (an upgrade bought before its step).
    if (!_isCompleted && !_keyTutor.empty() && Saves::Get().GetBool(_keyTutor)) _isCompleted = true;
    // Tested before _isStart, so Begin on a finished step raises Completed again instead of being
    // ignored.
    if (_isCompleted) {
        Completed.Raise();
        return;
    }
    if (_isStart) return;
    _isStart = true;
    engine::Debug::Log(gameObject().name() + ": started");
    _watchRoutine = StartCoroutine(Watch());
}

bool TutorStep::Reachable() const {
    engine::GameObject* target = Target();
    if (!target || !target->activeInHierarchy()) return false;
    auto& ui = engine().Module<engine::EventSystem>();
    const engine::Vec2 size = ui.screenSize();
    const engine::Vec3 p = TargetPoint();
    // The edges count as on the screen: at width 1080, x = 1080 passes and x = 1081 fails.
    if (p.x < 0 || p.y < 0 || p.x > size.x || p.y > size.y) return false;
    engine::GameObject* hit = ui.Raycast({p.x, p.y});
    if (target->GetComponent<engine::RectTransform>()) return hit && hit->IsChildOf(target);
    // A battlefield object takes the press only where the interface lets it through.
    return !hit || hit->GetComponent<engine::TapCatcher>();
}

engine::Routine TutorStep::Watch() {
    bool told = false;
    while (!_isFinished) {
        // A later step stored this one (its action was done another way), or its action showed:
        // it hands over.
        if ((!_keyTutor.empty() && Saves::Get().GetBool(_keyTutor)) || Done()) {
            _watchRoutine = {};  // ends by returning, not by a stop from inside it
            OnOpen();
            co_return;
        }
        const bool can = Ready() && Reachable();
        if (can && !_shown) {
            Show();
        } else if (!can && _shown) {
            Hide();
            engine::Debug::Log(gameObject().name() + ": its control is covered or hidden, waiting");
        } else if (!can && !told) {
            engine::Debug::Log(gameObject().name() + ": its control is covered or hidden, waiting");
            // Nothing is locked while it waits.
            if (_locked) ActivationButtons(true);
        }
        // Once a pass fails, told stays true, so the last branch above logs at most once per
        // routine; losing a shown control is logged each time.
        told = told || !can;
        co_await engine::WaitForSeconds(kRecheck);
    }
}

void TutorStep::Show() {
    _shown = true;
    ActivationButtons(false);
    if (_shadow) _shadow->SetActive(true);
    if (_tutorObject) _tutorObject->SetActive(true);
    if (_cursor) {
        // Placed before it is activated, so the hand does not appear first at its old position.
        _cursor->transform.SetPosition(TargetPoint());
        _cursor->SetActive(true);
        _scaleCursorRoutine = StartCoroutine(ScaleCursor());
    }
}

void TutorStep::Hide() {
    _shown = false;
    // Skip can get here without a lock; the test keeps it from switching on controls this step
    // never switched off.
    if (_locked) ActivationButtons(true);
    StopCursor();
    if (_shadow) _shadow->SetActive(false);
    if (_tutorObject) _tutorObject->SetActive(false);
}

// Nothing remembers the state before the lock: true switches on everything listed, so the lists
// suit only things meant to be on between steps.
void TutorStep::ActivationButtons(bool value) {
    for (auto& b : _buttons)
        if (b) b->interactable = value;
    for (auto& f : _downUpFeedbakcs)
        if (f) f->SetEnabled(value);
    for (auto& o : _disableObjects)
        if (o) o->SetActive(value);
    for (auto& c : _disableCell)
        if (c) c->raycastTarget = value;
    for (WorldTapRouter* router : AllIn<WorldTapRouter>(gameObject().scene())) {
        if (value)
            router->Unlock();
        else
            router->Lock(AllowedSite());
    }
    _locked = !value;
    LockExtra(value);
}

void TutorStep::LockCamera(bool value) {
    if (LevelContext* level = LevelContext::Of(*this))
        level->Piece<CameraManager>().SetIsTry(value);
}

void TutorStep::LockClickPanel(bool value, ClickPanel* clickPanel) {
    if (clickPanel) {
        clickPanel->SetIsTry(value);
        return;
    }
    if (LevelContext* level = LevelContext::Of(*this)) level->Piece<ClickPanel>().SetIsTry(value);
}

// Stores no key itself, so a caller that wants the step to stay done stores it first, as
// BuyUpgradesTutor does.
void TutorStep::Skip(const std::string& why) {
    engine::Debug::LogWarning(gameObject().name() + ": skipped, " + why);
    _isStart = true;
    OnOpen();
}

void TutorStep::OnOpen() {
    if (_isFinished) return;
    // Set first, so a second call, or one made from a Completed subscriber, returns at once.
    _isFinished = true;
    engine::Debug::Log(gameObject().name() + ": finished");
    if (_watchRoutine) StopCoroutine(_watchRoutine);
    _watchRoutine = {};
    // Unlocks before Completed is raised; afterwards it could undo the lock of a step that a
    // subscriber starts.
    Hide();
    _isCompleted = true;
    Completed.Raise();
}

void TutorStep::Store(const std::vector<std::string>& keys) const {
    Saves& saves = Saves::Get();
    // The batch must stay a named local: it lives until the function returns and so spans all the
    // writes below.
    auto batch = saves.Batch();
    for (const std::string& key : keys)
        if (!key.empty()) saves.AddBool(key, true);
}

void TutorStep::StopCursor() {
    // The routine stops before the tweens are killed, or it could start new ones on the hand.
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

// Loops until StopCursor stops it. The press takes 0.2 s and holds until 0.4 s, the return takes
// 0.4 s of the next 0.5 s, so a cycle lasts about 0.9 s.
engine::Routine TutorStep::ScaleCursor() {
    engine::Vec3 point = TargetPoint();
    for (;;) {
        if (TracksTarget()) point = TargetPoint();
        // A target at (500, 300) gives a rest point of (540, 330).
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
    // The phase ends in this scene: what it hid comes back, or the player would lack the bag
    // and the store until the next level.
    if (TutorStep* last = _lastStep.Get())
        _ended = last->Completed.Subscribe([this] {
            // The key must be stored before the last step raises Completed, as BuyUpgradesTutor
            // does on a purchase; otherwise the objects stay hidden.
            if (!Saves::Get().GetBool("tutor_completed")) return;
            for (auto& o : _disableObjects)
                if (o) o->SetActive(true);
        });
}

}  // namespace game
