/*
 * Shows a fighter's health on two sliders and raises Died once a fatal hit has drained. The
 * owner's event leads to UpdateHealth, which moves the front bar and starts Drain for the back
 * one, while Visibility runs beside them and hides the front bar when hits stop. The two
 * subclasses supply the owner's maximum and its damage event.
 */
#include "battle/HealthCanvas.hpp"

#include "battle/Character.hpp"
#include "battle/Enemie.hpp"
#include "engine/Event.hpp"
#include "foundation/PulseUI.hpp"

namespace game {

void HealthCanvas::Serialize(engine::Archive& a) {
    a("_slider", _slider);
    a("_backgroundSlider", _backgroundSlider);
    a("_pulseUI", _pulseUI);
    // State of the running battle is written out but not read back; InitHealth sets the health
    // anew on enabling.
    if (!a.Loading()) {
        a("_maxHealth", _maxHealth);
        a("_currentHealth", _currentHealth);
        a("_hpDontDamage", _hpDontDamage);
        a("_valueBackSlider", _valueBackSlider);
        a("_isDeath", _isDeath);
        a("_isTakeDamege", _isTakeDamege);
    }
}

void HealthCanvas::OnEnable() {
    InitHealth();
}

void HealthCanvas::Start() {
    // The event carries the health that is left, not the size of the hit.
    if (auto* ev = OwnerTakenDamage())
        _takenDamage = ev->Subscribe([this](double h) { UpdateHealth(h); });
}

void HealthCanvas::InitHealth() {
    _maxHealth = _currentHealth = OwnerMaxHealth();
    for (engine::Slider* s : {_slider.Get(), _backgroundSlider.Get()}) {
        if (!s) continue;
        s->SetMaxValue(float(_maxHealth));
        s->SetValueWithoutNotify(float(_maxHealth));
    }
    // Raising the number retires the routine of an earlier call, so two timers do not both hide
    // the bar.
    StartCoroutine(Visibility(++_visibilityGeneration));
}

void HealthCanvas::SetFrontVisible(bool visible) {
    if (auto* s = _slider.Get()) s->gameObject().SetActive(visible);
}

engine::Routine HealthCanvas::Visibility(uint64_t generation) {
    SetFrontVisible(false);
    while (true) {
        co_await engine::WaitForSeconds(1.0);
        if (generation != _visibilityGeneration) co_return;
        // The flag is checked once a second: a hit 0.3 s after one check is cleared by the next
        // and hidden by the one after, 1.7 s after the hit.
        if (!_isTakeDamege) SetFrontVisible(false);
        _isTakeDamege = false;
    }
}

void HealthCanvas::UpdateHealth(double health) {
    // The hit that brings health to 0 passes; later ones at 0 stop here, so they cannot restart
    // the final drain.
    if (health <= 0 && _currentHealth <= 0) return;
    _isTakeDamege = true;
    SetFrontVisible(true);
    // The health before the hit must be saved before it is overwritten, as Drain takes its step
    // from the difference.
    _hpDontDamage = _currentHealth;
    _currentHealth = health;
    if (auto* pulse = _pulseUI.Get()) pulse->Pulse();
    UpdateSlider();
}

void HealthCanvas::UpdateSlider() {
    if (_isDeath) return;
    if (auto* s = _slider.Get()) s->SetValueWithoutNotify(float(_currentHealth));
    const bool repeated = _updateSliderRoutine;
    _updateSliderRoutine = true;
    StartCoroutine(Drain(repeated, ++_drainGeneration));
}

// A hit from 100 to 70 gives a step of 30: after 0.2 s the back bar shows 100, 94, 88, 82 and 76,
// then settles at 70. If a hit to 50 comes while it stands at 88, the new routine goes on from 88
// by 4 at a time.
engine::Routine HealthCanvas::Drain(bool repeated, uint64_t generation) {
    double step = _hpDontDamage - _currentHealth;
    // The first drain, or the first after ResetHealth put the value at 0, starts from the health
    // before the hit; others go on from where the bar stands.
    if (!repeated || _valueBackSlider == 0) {
        _valueBackSlider = _hpDontDamage;
        if (auto* b = _backgroundSlider.Get()) b->SetValueWithoutNotify(float(_valueBackSlider));
    }
    // A hit of 0 (or a heal) would step by nothing and hold the drain forever.
    if (step <= 0) step = _valueBackSlider - _currentHealth;
    co_await engine::WaitForSeconds(0.2);
    if (generation != _drainGeneration) co_return;
    while (_currentHealth < _valueBackSlider) {
        if (auto* b = _backgroundSlider.Get()) b->SetValueWithoutNotify(float(_valueBackSlider));
        _valueBackSlider -= step / 5;
        co_await engine::WaitForFixedUpdate();
        if (generation != _drainGeneration) co_return;
    }
    // The last step can pass below the health, so the bar is set to it exactly.
    if (auto* b = _backgroundSlider.Get()) b->SetValueWithoutNotify(float(_currentHealth));
    if (_currentHealth <= 0) {
        _isDeath = true;
        gameObject().SetActive(false);
        // Raised last, so that a handler calling ResetHealth is not undone by the lines above.
        Died.Raise();
    }
}

void HealthCanvas::ResetHealth() {
    gameObject().SetActive(true);
    _isDeath = false;
    _isTakeDamege = false;
    _hpDontDamage = 0;
    // The zero tells the next Drain to take a fresh starting point, as `_updateSliderRoutine`
    // stays set.
    _valueBackSlider = 0;
}

void HealthCanvasUnit::Serialize(engine::Archive& a) {
    HealthCanvas::Serialize(a);
    a("_unit", _unit);
}

void HealthCanvasUnit::Awake() {
    if (!_unit) _unit = gameObject().GetComponentInParent<Character>();
}

// Once more: the barrack sets the unit's maximum after the bar was first enabled.
void HealthCanvasUnit::Start() {
    HealthCanvas::Start();
    InitHealth();
}

double HealthCanvasUnit::OwnerMaxHealth() const {
    return _unit ? _unit->MaxHealth() : 0;
}

engine::Event<double>* HealthCanvasUnit::OwnerTakenDamage() const {
    // Null makes Start skip the subscription; otherwise the event stays the unit's own.
    return _unit ? &_unit->TakenDamage : nullptr;
}

void HealthCanvasEnemie::Serialize(engine::Archive& a) {
    HealthCanvas::Serialize(a);
    a("_enemie", _enemie);
}

void HealthCanvasEnemie::Awake() {
    if (!_enemie) _enemie = gameObject().GetComponentInParent<Enemie>();
}

double HealthCanvasEnemie::OwnerMaxHealth() const {
    return _enemie ? _enemie->MaxHealth() : 0;
}

engine::Event<double>* HealthCanvasEnemie::OwnerTakenDamage() const {
    return _enemie ? &_enemie->TakenDamage : nullptr;
}

}  // namespace game
