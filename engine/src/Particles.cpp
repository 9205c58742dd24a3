/*
 * Models a particle system as a clock rather than a set of simulated particles. Play restarts the
 * clock, Update advances it, and BurstAge works out from it how old the current burst is;
 * particleCount follows from that age. Stop without clearing notes the time at which emission
 * ended while the clock runs on, and Update ends the run once the last burst can have died.
 */
#include "engine/Particles.hpp"

#include <cmath>

namespace engine {

void ParticleSystem::Serialize(Archive& a) {
    a("duration", duration);
    a("startLifetime", startLifetime);
    a("loop", loop);
    a("playOnAwake", playOnAwake);
    a("burstCount", burstCount);
    a("sortingOrder", sortingOrder);
    a("unscaledTime", unscaledTime);
    a("sprite", sprite);
    a("startColor", startColor);
    a("startSize", startSize);
    a("startSpeed", startSpeed);
    a("gravity", gravity);
    // Written on save only, so a saved isPlaying never sets playing_ on load.
    if (!a.Loading()) {
        bool playing = playing_;
        a("isPlaying", playing);
    }
}

void ParticleSystem::Play() {
    playing_ = true;
    stopped_ = false;
    time_ = 0;
    ++playCount_;
}

void ParticleSystem::Stop(bool clear) {
    if (!playing_) return;
    if (clear) {
        Clear();
        return;
    }
    if (!stopped_) {
        stopped_ = true;
        stopTime_ = time_;
    }
}

void ParticleSystem::Clear() {
    playing_ = false;
    stopped_ = false;
    time_ = 0;
}

// With loop on, duration 2 and startLifetime 0.5, a time_ of 4.3 gives cycleStart 4 and age 0.3;
// at 4.6 the age exceeds the lifetime and the result is -1, no burst alive.
float ParticleSystem::BurstAge() const {
    if (!playing_) return -1;
    // Each cycle's burst lives for startLifetime after the cycle began.
    const double cycle = std::max(double(duration), 1e-3);
    // After a stop the cycle is taken from stopTime_, so the running clock can't begin a new
    // burst.
    const double lastEmit = stopped_ ? stopTime_ : time_;
    const double cycleStart = loop ? std::floor(lastEmit / cycle) * cycle : 0.0;
    const double age = time_ - cycleStart;
    return age < startLifetime ? float(age) : -1.0f;
}

int ParticleSystem::particleCount() const {
    return BurstAge() >= 0 ? burstCount : 0;
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    Clear();
}

void ParticleSystem::Update() {
    if (!playing_) return;
    const Time& t = engine().time;
    time_ += unscaledTime ? t.unscaledDeltaTime : t.deltaTime;
    const double emitEnd = stopped_ ? stopTime_ : (loop ? INFINITY : double(duration));
    const double life = std::max(double(startLifetime), 0.0);
    if (time_ >= emitEnd + life) Clear();
}

void RegisterParticleComponents(ComponentRegistry& registry) {
    registry.Register<ParticleSystem>("ParticleSystem");
}

}  // namespace engine
