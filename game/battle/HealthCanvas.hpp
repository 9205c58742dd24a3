#pragma once

#include <cstdint>

#include "engine/Engine.hpp"
#include "engine/ui/Slider.hpp"

namespace game {

class Character;
class Enemie;
class PulseUI;

// A fighter's health bar: the front bar jumps to the new health, the back bar drains down to it
// a fifth of the latest hit per physics step; shown from a hit until a quiet second has passed.
class HealthCanvas : public engine::Component {
  public:
    // Once the back bar has drained to an empty health.
    engine::Event<> Died;

    void UpdateHealth(double health);
    void ResetHealth();
    virtual void InitHealth();
    void UpdateSlider();

    double CurrentHealth() const { return _currentHealth; }
    double BackValue() const { return _valueBackSlider; }
    bool IsFinished() const { return _isDeath; }
    engine::Slider* Front() const { return _slider.Get(); }
    engine::Slider* Back() const { return _backgroundSlider.Get(); }
    void Serialize(engine::Archive& a) override;

  protected:
    virtual double OwnerMaxHealth() const = 0;
    virtual engine::Event<double>* OwnerTakenDamage() const = 0;
    void OnEnable() override;
    void Start() override;
    void SetFrontVisible(bool visible);

    engine::Handle<engine::Slider> _slider;
    engine::Handle<engine::Slider> _backgroundSlider;
    engine::Handle<PulseUI> _pulseUI;
    double _maxHealth = 0;
    double _currentHealth = 0;
    double _hpDontDamage = 0;
    double _valueBackSlider = 0;
    bool _updateSliderRoutine = false;  // a drain has been started on this bar
    bool _isDeath = false;
    bool _isTakeDamege = false;

  private:
    engine::Routine Visibility(uint64_t generation);
    engine::Routine Drain(bool repeated, uint64_t generation);
    // A newer routine supersedes an older one, which ends at its next step. Cheaper than
    // stopping it: stopping searches every routine of the engine, once per hit.
    uint64_t _visibilityGeneration = 0;
    uint64_t _drainGeneration = 0;
    engine::Subscription _takenDamage;
};

class HealthCanvasUnit : public HealthCanvas {
  public:
    RR_COMPONENT(HealthCanvasUnit)
    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;
    void Start() override;
    double OwnerMaxHealth() const override;
    engine::Event<double>* OwnerTakenDamage() const override;

  private:
    engine::Handle<Character> _unit;
};

class HealthCanvasEnemie : public HealthCanvas {
  public:
    RR_COMPONENT(HealthCanvasEnemie)
    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;
    double OwnerMaxHealth() const override;
    engine::Event<double>* OwnerTakenDamage() const override;

  private:
    engine::Handle<Enemie> _enemie;
};

}  // namespace game
