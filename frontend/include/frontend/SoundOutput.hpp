#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "engine/Engine.hpp"
#include "engine/audio/AudioSource.hpp"

namespace frontend {

// Makes the engine's audio model audible through SDL2_mixer. Every playing source has a channel;
// its volume follows the source's effective gain (its volume, its mixer group's decibels and the
// listener's volume), its pitch is baked into a resampled copy of the clip when it starts, and the
// listener's pause holds every channel. The sounds come from the engine's SoundBank.
class SoundOutput {
  public:
    struct ChannelState {
        bool playing = false, paused = false, looping = false;
        int volume = 0;     // 0..128
        size_t frames = 0;  // length of what the channel plays, after pitch
    };

    ~SoundOutput();
    // Opens the audio device and renders the engine's sounds. Nothing, with one line in the
    // engine's log, when there is no device or the sounds' content is damaged: the game then runs
    // silent. One output at a time per process (the device is SDL's).
    static std::unique_ptr<SoundOutput> Open(engine::Engine& engine);
    // After each frame: starts, stops, holds and sets the volume of the channels to match the
    // sources. Never throws; a clip without a sound stays silent with one warning.
    void Update();
    // The channel `source` plays on; nothing when it has none.
    std::optional<ChannelState> Channel(const engine::AudioSource& source) const;

  private:
    struct Impl;
    explicit SoundOutput(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace frontend
