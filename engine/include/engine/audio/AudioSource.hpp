#pragma once

#include <cstdint>
#include <string>

#include "engine/GameObject.hpp"

namespace engine {

// A playing voice, as a model: the frontend mixes what it reports. Time runs in real (unscaled)
// seconds times the pitch, so a time scale of 0 does not stop sound; the listener's pause does.
// A source played during a frame first advances in the next one.
class AudioSource : public Component {
  public:
    RR_COMPONENT(AudioSource)

    std::string clip;     // a name in content/audio/clips.json
    float volume = 1.0f;  // 0..1
    float pitch = 1.0f;   // playback speed; 0 or below holds the time where it is
    bool loop = false;
    bool playOnAwake = true;  // plays each time the source becomes active and enabled
    bool mute = false;        // keeps playing, silently
    std::string outputGroup;  // mixer group; empty sends straight to the listener

    // From the start, also when already playing. Refused with a warning when the source is not
    // active and enabled.
    void Play();
    // Back to the start. Disabling or deactivating the source stops it too.
    void Stop();

    bool isPlaying() const { return playing_; }
    float time() const { return float(time_); }
    float clipLength() const { return float(length_); }
    // Accepted Play calls since creation.
    int PlayCount() const { return playCount_; }

    void Serialize(Archive& a) override;

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    friend class AudioModule;
    void Advance(double seconds, int64_t frame);

    bool playing_ = false;
    double time_ = 0;
    double length_ = 0;
    int64_t playFrame_ = -1;
    int playCount_ = 0;
};

}  // namespace engine
