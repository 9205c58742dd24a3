#pragma once

#include "engine/Engine.hpp"

namespace engine {

// A particle effect as a model: it emits for `duration` seconds (or forever when looping) and
// plays on until the last particle's lifetime has run out. The frontend draws it at its object's
// position, ordered by `sortingOrder` (higher on top).
class ParticleSystem : public Component {
  public:
    RR_COMPONENT(ParticleSystem)

    float duration = 1.0f;
    float startLifetime = 0.5f;
    bool loop = false;
    bool playOnAwake = false;  // plays each time it becomes active and enabled
    int burstCount = 10;       // particles emitted at the start of each cycle
    int sortingOrder = 0;
    bool unscaledTime = false;
    // How the frontend draws each particle: this picture (empty: a dot of `startColor`), this
    // many world units across, flying out from the object at `startSpeed` units a second and
    // falling under `gravity`.
    std::string sprite;
    Color startColor{1, 1, 1, 1};
    float startSize = 0.2f;
    float startSpeed = 2.0f;
    float gravity = 0;

    // From the start, also when already playing.
    void Play();
    // Stops emitting; with `clear` the particles vanish too and it stops playing at once.
    void Stop(bool clear = false);
    void Clear();
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_ && (loop || time_ < duration); }
    float time() const { return float(time_); }
    int particleCount() const;
    int PlayCount() const { return playCount_; }
    // Seconds since the living burst was emitted; below 0 when no particle lives.
    float BurstAge() const;

    void Serialize(Archive& a) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    bool playing_ = false;
    bool stopped_ = false;  // emission stopped by hand; particles still live
    double time_ = 0;
    double stopTime_ = 0;
    int playCount_ = 0;
};

void RegisterParticleComponents(ComponentRegistry& registry);

}  // namespace engine
