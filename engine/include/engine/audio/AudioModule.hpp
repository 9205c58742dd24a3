#pragma once

#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/audio/AudioMixer.hpp"
#include "engine/audio/AudioSource.hpp"

namespace engine {

// What the one listener of the game hears as a whole.
struct AudioListener {
    float volume = 1.0f;  // 0..1, scales every source
    bool pause = false;   // holds every source where it is; they go on when it is lifted
};

// Per engine: the mixer, clip lengths, the listener, and every source that has woken. Advances
// playing sources once a frame, after scripts' Update and the routines.
class AudioModule : public FrameModule {
  public:
    explicit AudioModule(Engine& engine);

    AudioListener listener;

    // The game's mixer, read from content/audio/Mixer.json on first use; throws ContentError when
    // that file is malformed. Without the file the mixer has no groups (one warning).
    AudioMixer& mixer();
    void SetMixer(AudioMixer mixer) { mixer_ = std::move(mixer); }

    // Seconds, from content/audio/clips.json ({"name": seconds}); throws ContentError when that
    // file is malformed. A clip it lacks plays as 1 s, with one warning per clip.
    float ClipLength(const std::string& clip);
    // Reads the mixer and the clip table now, so a damaged file fails the load that calls this
    // rather than a later frame; throws ContentError.
    void Preload();
    // For the frontend, which knows the decoded lengths; ignored unless `seconds` > 0.
    void SetClipLength(const std::string& clip, float seconds);

    // Live woken sources, in the order they woke.
    std::vector<AudioSource*> Sources() const;
    // How loud the source is heard now: volume × group gain × listener volume, each volume clamped
    // to 0..1; 0 when it is stopped, muted or the listener is paused. An unknown group counts as
    // gain 1, with one warning.
    float EffectiveGain(const AudioSource& source);

    void OnUpdate() override;

  private:
    friend class AudioSource;
    void Add(AudioSource& source);
    void Remove(AudioSource& source);
    void LoadClips();
    void WarnOnce(const std::string& key, const std::string& message);

    Engine& engine_;
    std::optional<AudioMixer> mixer_;
    bool clipsLoaded_ = false;
    std::unordered_map<std::string, float> clips_;
    std::set<std::string> warned_;
    std::vector<Handle<AudioSource>> sources_;
};

}  // namespace engine
