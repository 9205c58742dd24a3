#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/Archive.hpp"

namespace engine {

class Engine;

// Every sound of the game is made here from numbers in content/audio/synth.json: no recorded
// files. Rendering is pure (no device, no engine random draws, no clock): the same clip and
// sample rate always give the same samples.

// Playback hands sound to the device in blocks of this many frames; a rendered clip's length
// agrees with its authored duration to within one block.
inline constexpr int kSoundBlockFrames = 512;
inline constexpr int kSoundSampleRate = 44100;

enum class SynthWave { Sine, Triangle, Square, Saw, Noise };
enum class SynthFilter { None, LowPass, HighPass, BandPass };

// One timbre: an oscillator with its pitch sweep, vibrato and frequency modulation, an ADSR
// envelope and a resonant filter. Frequencies in Hz, times in seconds, gain in dB.
struct SynthVoice {
    SynthWave wave = SynthWave::Sine;
    double freq = 440;   // start pitch; a noise voice ignores it
    double freqEnd = 0;  // 0: no sweep; else reached exponentially after `sweep`
    double sweep = 0;    // 0: over the whole note, release included
    double duty = 0.5;   // square only
    double vibratoRate = 0, vibratoDepth = 0;          // Hz, semitones
    double fmRatio = 0, fmIndex = 0, fmIndexEnd = -1;  // sine only; indexEnd -1: constant
    double attack = 0.005, decay = 0.1, sustain = 1, release = 0.05;
    SynthFilter filter = SynthFilter::None;
    double cutoff = 1000, cutoffEnd = 0, q = 0.707;  // cutoffEnd sweeps like freqEnd
    double gain = 0;
};

// A voice placed in an effect. With semitones it plays as an arpeggio: one note per entry,
// `every` seconds apart, each transposed by that many semitones.
struct SynthLayer {
    SynthVoice voice;
    double start = 0;
    double length = 0;  // sounding time with its release; 0: until the clip ends
    std::vector<double> semitones;
    double every = 0.1;
};

// One note (or chord) of a step pattern: from `step`, held for `steps`.
struct SynthStep {
    int step = 0;
    int steps = 1;
    std::vector<double> freqs;
};

struct SynthTrack {
    SynthVoice voice;
    int length = 0;  // steps in its pattern; the pattern repeats
    std::vector<SynthStep> notes;
};

// A music loop: tracks of step patterns at a tempo. The tempo is nudged so that a whole number
// of pattern cycles fills the clip, and notes ringing past the end sound at the start, so the loop
// has no seam.
struct SynthPattern {
    double bpm = 120;
    int stepsPerBeat = 4;
    std::vector<SynthTrack> tracks;
};

struct SynthClip {
    std::string name;
    double seconds = 1;
    double peak = -3;  // dBFS the rendered clip is scaled to
    std::vector<SynthLayer> layers;
    bool music = false;
    SynthPattern pattern;
};

// One entry of synth.json. Throws ContentError naming `file`, the clip and the field.
SynthClip ParseSynthClip(const Json& entry, const std::string& name, double seconds,
                         const std::string& file);

// Mono samples in [-1, 1]. Effects last round(seconds × rate) samples; music a whole number of
// cycles within one block of that.
std::vector<float> RenderSynthClip(const SynthClip& clip, int sampleRate);

// The rendered sounds of one engine: every clip of content/audio/clips.json made from its entry in
// content/audio/synth.json.
class SoundBank {
  public:
    // Throws ContentError naming synth.json and the clip when the file is missing or damaged, a
    // clip has no entry, or an entry has no clip. Everything is checked before anything renders.
    static SoundBank Load(Engine& engine, int sampleRate);
    // The bank of `engine`, rendered on first use and kept for the engine's life. Asking for
    // another rate renders a bank that replaces it (references to the old one dangle). Throws as
    // Load does; after a failure the next call tries again.
    static const SoundBank& Of(Engine& engine, int sampleRate);

    int sampleRate() const { return sampleRate_; }
    // Nothing for a clip the bank lacks.
    const std::vector<float>* Samples(const std::string& clip) const;
    const std::map<std::string, std::vector<float>>& Clips() const { return clips_; }

  private:
    int sampleRate_ = kSoundSampleRate;
    std::map<std::string, std::vector<float>> clips_;
};

}  // namespace engine
