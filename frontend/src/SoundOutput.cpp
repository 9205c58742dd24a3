/*
 * Plays the engine's audio sources through SDL2_mixer, which is loaded at run time. Open loads the
 * library, opens the device and binds the engine's sound bank; if a step fails it logs why and
 * returns null, and the game runs silent. After that, Update is to be called once a frame: it
 * compares the sources with a list of voices, each tying one source to one mixer channel, and
 * starts, halts, pauses or sets the volume to match. Clips are resampled on first play and cached
 * by name and pitch, and the mixer plays straight from that cache.
 */
#include "frontend/SoundOutput.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/audio/AudioModule.hpp"
#include "engine/audio/Synth.hpp"

namespace frontend {

namespace {

// SDL2_mixer is opened with the window's sound, not linked: a headless run never pays for
// loading it and the decoders it pulls in.
struct MixerApi {
    // decltype takes the signature from the header without using the function, so the types are
    // checked but nothing has to be linked.
    decltype(&::Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&::Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&::Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&::Mix_GetChunk) GetChunk = nullptr;
    decltype(&::Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&::Mix_OpenAudioDevice) OpenAudioDevice = nullptr;
    decltype(&::Mix_Pause) Pause = nullptr;
    decltype(&::Mix_Paused) Paused = nullptr;
    decltype(&::Mix_PlayChannelTimed) PlayChannelTimed = nullptr;
    decltype(&::Mix_Playing) Playing = nullptr;
    decltype(&::Mix_QuickLoad_RAW) QuickLoad_RAW = nullptr;
    decltype(&::Mix_Resume) Resume = nullptr;
    decltype(&::Mix_Volume) Volume = nullptr;
};

const char* const kMixerLibrary = "libSDL2_mixer-2.0.so.0";

// Null with `error` set when the library or one of its functions is missing.
const MixerApi* LoadMixer(std::string& error) {
    // The outcome is kept for the whole process: a second call neither loads again nor retries,
    // and hands back the same failure text.
    static MixerApi api;
    static bool tried = false, ok = false;
    static std::string failure;
    if (!tried) {
        tried = true;
        void* lib = SDL_LoadObject(kMixerLibrary);
        if (!lib) {
            failure = std::string(kMixerLibrary) + ": " + SDL_GetError();
        } else {
            ok = true;
            auto load = [&](auto& fn, const char* name) {
                fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(
                    SDL_LoadFunction(lib, name));
                // Testing `ok` as well keeps the first missing name; later ones do not overwrite
                // it.
                if (!fn && ok) {
                    ok = false;
                    failure = std::string(kMixerLibrary) + " has no " + name;
                }
            };
            load(api.AllocateChannels, "Mix_AllocateChannels");
            load(api.CloseAudio, "Mix_CloseAudio");
            load(api.FreeChunk, "Mix_FreeChunk");
            load(api.GetChunk, "Mix_GetChunk");
            load(api.HaltChannel, "Mix_HaltChannel");
            load(api.OpenAudioDevice, "Mix_OpenAudioDevice");
            load(api.Pause, "Mix_Pause");
            load(api.Paused, "Mix_Paused");
            load(api.PlayChannelTimed, "Mix_PlayChannelTimed");
            load(api.Playing, "Mix_Playing");
            load(api.QuickLoad_RAW, "Mix_QuickLoad_RAW");
            load(api.Resume, "Mix_Resume");
            load(api.Volume, "Mix_Volume");
        }
    }
    error = failure;
    return ok ? &api : nullptr;
}

// Only called once LoadMixer has succeeded.
const MixerApi& Mixer() {
    std::string unused;
    return *LoadMixer(unused);
}

// The most sounds heard at once; Start drops a sound when all of these are busy.
constexpr int kChannels = 32;
constexpr int kDeviceChannels = 2;
// Random pitches are kept in steps of 1 %: inaudible, and it bounds the resampled copies.
constexpr int kPitchSteps = 100;

// A clip at one pitch in the device's format. The chunk points into `pcm`.
struct Chunk {
    // QuickLoad_RAW does not copy the samples, so `pcm` must not be resized while the chunk
    // exists. FreeChunk leaves them alone too; the vector releases them after the destructor's
    // body has run. A copied Chunk would free the same mixer chunk twice, which is why the cache
    // holds them by unique_ptr.
    std::vector<Sint16> pcm;
    Mix_Chunk* chunk = nullptr;
    ~Chunk() {
        if (chunk) Mixer().FreeChunk(chunk);
    }
};

// Steps through the mono samples `pitch` at a time and writes each value to both device channels.
// 1000 samples at pitch 1.25 give 800 frames; frame 3 reads position 3.75, a quarter of sample 3
// and three quarters of sample 4. Past the last sample the clip fades towards 0.
std::vector<Sint16> ToDevice(const std::vector<float>& samples, double pitch) {
    const size_t frames = size_t(double(samples.size()) / pitch);
    std::vector<Sint16> pcm(frames * kDeviceChannels);
    for (size_t i = 0; i < frames; ++i) {
        // Linear interpolation: the pitches played stay within a few percent of 1.
        const double at = double(i) * pitch;
        const size_t k = size_t(at);
        const double frac = at - double(k);
        const float a = samples[k], b = k + 1 < samples.size() ? samples[k + 1] : 0.0f;
        const double v = std::clamp(a + (b - a) * frac, -1.0, 1.0);
        const Sint16 s = Sint16(std::lround(v * 32767));
        for (int c = 0; c < kDeviceChannels; ++c) pcm[i * kDeviceChannels + size_t(c)] = s;
    }
    return pcm;
}

// `fault` logs an error instead of a warning. Open sets it for bad content only; a machine without
// a mixer or a device is just warned about.
void LogSilent(engine::Engine& engine, const std::string& why, bool fault = false) {
    engine::Engine::Scope scope(engine);
    const std::string line = "No sound (" + why + "): the game runs silent.";
    fault ? engine::Debug::LogError(line) : engine::Debug::LogWarning(line);
}

}  // namespace

// Create one only after the mixer's device is open: its destructor closes the device and the SDL
// audio subsystem.
struct SoundOutput::Impl {
    struct Voice {
        // The handle tells whether the source still exists, the address which one it is. Both are
        // needed, as a new source may get the address of a dead one.
        engine::Handle<engine::AudioSource> source;
        const engine::AudioSource* key = nullptr;
        int channel = -1;
        int playCount = -1;  // the source's count when this voice last followed a Play
        bool looping = false;
    };

    engine::Engine& engine;
    const engine::SoundBank* bank = nullptr;
    std::map<std::pair<std::string, int>, std::unique_ptr<Chunk>> chunks;
    std::vector<Voice> voices;
    std::set<std::string> warned;

    explicit Impl(engine::Engine& e) : engine(e) {}
    ~Impl() {
        // Playing stops before the chunks go, and the chunks are freed while the mixer is still
        // open.
        Mixer().HaltChannel(-1);
        chunks.clear();
        Mixer().CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // `key` decides what counts as a repeat: clips warn once per name, the other warnings once for
    // this output's lifetime.
    void WarnOnce(const std::string& key, const std::string& message) {
        if (!warned.insert(key).second) return;
        engine::Engine::Scope scope(engine);
        engine::Debug::LogWarning(message);
    }

    // Made on first play and kept: a level's music costs its memory only once it is heard.
    Mix_Chunk* ChunkFor(const std::string& clip, float pitch) {
        // A pitch of 1.037 becomes step 104 and is played at 1.04. The lower limit of 1 keeps a
        // pitch of 0 or less from dividing by zero in ToDevice.
        const int step = std::max(1, int(std::lround(pitch * kPitchSteps)));
        auto& slot = chunks[{clip, step}];
        if (slot) return slot->chunk;
        const std::vector<float>* samples = bank->Samples(clip);
        if (!samples || samples->empty()) return nullptr;
        slot = std::make_unique<Chunk>();
        slot->pcm = ToDevice(*samples, double(step) / kPitchSteps);
        slot->chunk = Mixer().QuickLoad_RAW(reinterpret_cast<Uint8*>(slot->pcm.data()),
                                            Uint32(slot->pcm.size() * sizeof(Sint16)));
        return slot->chunk;
    }

    Voice& VoiceFor(engine::AudioSource& source) {
        for (Voice& v : voices)
            if (v.key == &source && v.source) return v;
        // This may move the vector's storage, so a reference from an earlier call must not be kept
        // across this one.
        voices.push_back({engine::Handle<engine::AudioSource>(&source), &source});
        return voices.back();
    }

    void Halt(Voice& v) {
        if (v.channel >= 0) Mixer().HaltChannel(v.channel);
        v.channel = -1;
    }

    static int Volume(float gain) {
        // The mixer's ceiling is +20 dB, the device's is 0 dB.
        return int(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    }

    void Start(Voice& v, engine::AudioSource& source, float gain) {
        // The old sound goes first, which also frees its channel for the search below. On every
        // early return the voice is left without a channel.
        Halt(v);
        Mix_Chunk* chunk = ChunkFor(source.clip, source.pitch);
        if (!chunk) {
            WarnOnce("clip:" + source.clip, "Audio clip '" + source.clip + "' has no sound");
            return;
        }
        // A free channel found first, so its volume is right before the first sample plays.
        int channel = -1;
        // A paused channel still counts as playing, so a held sound does not lose its place.
        for (int c = 0; c < kChannels && channel < 0; ++c)
            if (!Mixer().Playing(c)) channel = c;
        if (channel < 0) {
            WarnOnce("channels", "Every sound channel is busy; a sound was dropped");
            return;
        }
        // Without this the earlier voice would go on changing the volume and pause of a channel
        // that is no longer its own.
        for (Voice& other : voices)
            if (other.channel == channel) other.channel = -1;  // it finished on its own
        Mixer().Volume(channel, Volume(gain));
        // A loop count of -1 repeats until halted, 0 plays once; the last -1 sets no time limit.
        if (Mixer().PlayChannelTimed(channel, chunk, source.loop ? -1 : 0, -1) < 0) {
            WarnOnce("play", std::string("A sound could not play: ") + Mix_GetError());
            return;
        }
        v.channel = channel;
        v.looping = source.loop;
    }

    void Update() {
        auto& audio = engine.Module<engine::AudioModule>();
        // Done before the sources are walked: a destroyed source is no longer there to stop its
        // sound, and a looping one would play on.
        std::erase_if(voices, [&](Voice& v) {
            if (v.source) return false;
            Halt(v);
            return true;
        });
        for (engine::AudioSource* s : audio.Sources()) {
            Voice& v = VoiceFor(*s);
            if (!s->isPlaying()) {
                Halt(v);
                // Taking the count here means that a Play already stopped again between two
                // updates is not sounded later.
                v.playCount = s->PlayCount();
                continue;
            }
            const float gain = audio.EffectiveGain(*s);
            if (v.playCount != s->PlayCount()) {
                // Recorded before Start, so a sound that could not play is not tried again each
                // frame, only at a new count.
                v.playCount = s->PlayCount();
                Start(v, *s, gain);
            }
            // The source may be playing in the model with no channel here, as after a dropped
            // sound.
            if (v.channel < 0) continue;
            Mixer().Volume(v.channel, Volume(gain));
            // The model holds a source's time while the listener pauses or its pitch is not above
            // 0.
            const bool hold = audio.listener.pause || !(s->pitch > 0);
            if (hold && !Mixer().Paused(v.channel)) Mixer().Pause(v.channel);
            if (!hold && Mixer().Paused(v.channel)) Mixer().Resume(v.channel);
        }
    }
};

SoundOutput::SoundOutput(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SoundOutput::~SoundOutput() = default;

std::unique_ptr<SoundOutput> SoundOutput::Open(engine::Engine& engine) {
    std::string missing;
    if (!LoadMixer(missing)) {
        LogSilent(engine, "no sound mixer: " + missing);
        return nullptr;
    }
    // From here on each failure must undo this call: by hand until the Impl exists, through its
    // destructor afterwards.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        LogSilent(engine, std::string("no audio device: ") + SDL_GetError());
        return nullptr;
    }
    // No changes allowed: SDL converts to whatever the device wants, so the chunks are always in
    // this format.
    if (Mixer().OpenAudioDevice(engine::kSoundSampleRate, AUDIO_S16SYS, kDeviceChannels,
                                engine::kSoundBlockFrames, nullptr, 0) != 0) {
        LogSilent(engine, std::string("no audio device: ") + Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    auto impl = std::make_unique<Impl>(engine);
    Mixer().AllocateChannels(kChannels);
    try {
        // The bank is asked for the rate the device was opened with, since ToDevice changes pitch
        // but does not convert rates.
        impl->bank = &engine::SoundBank::Of(engine, engine::kSoundSampleRate);
    } catch (const engine::ContentError& error) {
        LogSilent(engine, error.what(), true);
        return nullptr;
    }
    return std::unique_ptr<SoundOutput>(new SoundOutput(std::move(impl)));
}

void SoundOutput::Update() {
    impl_->Update();
}

// Empty when the source has no channel. A sound that ended on its own still reports its channel,
// with `playing` false, until the source stops or the channel is reused.
std::optional<SoundOutput::ChannelState> SoundOutput::Channel(
    const engine::AudioSource& source) const {
    for (const Impl::Voice& v : impl_->voices) {
        if (v.key != &source || !v.source || v.channel < 0) continue;
        const Mix_Chunk* chunk = Mixer().GetChunk(v.channel);
        ChannelState state;
        state.playing = Mixer().Playing(v.channel) != 0;
        state.paused = Mixer().Paused(v.channel) != 0;
        state.looping = v.looping;
        // A volume of -1 only asks for the current value.
        state.volume = Mixer().Volume(v.channel, -1);
        // `alen` is in bytes and a frame takes 4, two 16-bit samples: 4000 bytes are 1000 frames.
        state.frames = chunk ? chunk->alen / (sizeof(Sint16) * kDeviceChannels) : 0;
        return state;
    }
    return std::nullopt;
}

}  // namespace frontend
