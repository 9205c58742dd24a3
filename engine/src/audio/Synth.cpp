/*
 * Turns JSON descriptions of sounds into buffers of float samples. SoundBank::Load checks the two
 * JSON documents against each other, has the entries parsed and validated, renders the clips on a
 * few threads and stores the buffers by clip name. Effects and music take separate routes, but
 * both add their notes into one buffer through the same note renderer and then scale the sum to
 * the clip's peak. Parsing has to come first, because the renderers divide by frequencies, q
 * values and step counts whose ranges only the parser checks.
 */
#include "engine/audio/Synth.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <numeric>
#include <optional>
#include <span>
#include <sstream>
#include <system_error>
#include <thread>

#include "engine/Engine.hpp"
#include "engine/audio/AudioModule.hpp"
#include "port/Threads.hpp"

namespace engine {

namespace {

constexpr double kTau = 2 * std::numbers::pi;
// Parsed attack and release times may be 0; these floors also keep their reciprocals finite.
constexpr double kMinAttack = 0.001, kMinRelease = 0.003;  // no clicks at a note's ends
constexpr double kEndFade = 0.004;                         // nor at an effect's end
constexpr int kMaxCycleSteps = 4096;
constexpr size_t kControlFrames = 16;  // sweeps and vibrato move at this many samples a step
constexpr double kTempoSlack = 0.1;    // how far fitting the loop may move the tempo
constexpr unsigned kMaxWorkers = 4;
constexpr const char* kSynthPath = "audio/synth";
constexpr const char* kClipsPath = "audio/clips";

double FromDecibels(double db) {
    return std::pow(10.0, db / 20);
}

// Residuals that take the corners out of the naive waveforms: polynomial band-limited steps (for
// jumps) and their integrals (for slope changes), spread over one sample either side. `t` is the
// phase since the discontinuity in [0, 1), `dt` the phase advance per sample.
double Blep(double t, double dt) {
    // Just after the jump the residual climbs from -1 to 0. Added to a step from -1 to 1 it gives
    // 0 at the jump, and the branch below arrives at the same 0 from the other side.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

// Peaks at 1/6 on the corner and falls to 0 one sample away; the caller scales it by the slope
// change per sample.
double Blamp(double t, double dt) {
    double x = 1;
    if (t < dt)
        x = t / dt;
    else if (t > 1 - dt)
        x = (1 - t) / dt;
    const double r = 1 - x;
    return r * r * r / 6;
}

// Takes off any number of whole cycles, as an advance can pass more than one: with an fmRatio of
// 32, 10.67 becomes 0.67.
double Wrap(double phase) {
    return phase - std::floor(phase);
}

// Deterministic white noise: xorshift seeded per clip, layer and note.
struct Noise {
    uint32_t state;
    // Xorshift never leaves a state of 0, so a zero seed is swapped for a fixed non-zero one.
    explicit Noise(uint32_t seed) : state(seed ? seed : 0x9e3779b9u) {}
    double Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return double(state >> 8) * (2.0 / 16777216.0) - 1;
    }
};

// FNV-1a gives the same value on every platform, which std::hash does not promise. The cast keeps
// bytes above 127 from being sign-extended where char is signed.
uint32_t Hash(const std::string& text) {
    uint32_t h = 2166136261u;
    for (char c : text) h = (h ^ uint8_t(c)) * 16777619u;
    return h;
}

// Topology-preserving state-variable filter: stays stable while its cutoff sweeps. The
// coefficients are worked out again only when the cutoff moves.
struct Svf {
    double ic1 = 0, ic2 = 0;
    // No cutoff equals -1, so the first sample works out the coefficients. q and the rate are read
    // only when the cutoff moves, so both must stay fixed for the life of one filter.
    double fc = -1, k = 1, a1 = 0, a2 = 0, a3 = 0;
    double Process(double in, SynthFilter kind, double cutoff, double q, int rate) {
        if (cutoff != fc) {
            fc = cutoff;
            // tan runs to infinity at half the sample rate, so the cutoff stops at 0.45 of it:
            // 20000 Hz at a rate of 22050 becomes 9922.5.
            const double g =
                std::tan(std::numbers::pi * std::clamp(cutoff, 10.0, 0.45 * rate) / rate);
            k = 1 / q;
            a1 = 1 / (1 + g * (g + k));
            a2 = g * a1;
            a3 = g * a2;
        }
        // v1 is the band-pass and v2 the low-pass output. Each state then moves to twice the new
        // output minus its old value, the update of a trapezoidal integrator.
        const double v3 = in - ic2;
        const double v1 = a1 * ic1 + a2 * v3;
        const double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        switch (kind) {
            case SynthFilter::LowPass:
                return v2;
            case SynthFilter::HighPass:
                return in - k * v1 - v2;
            case SynthFilter::BandPass:
                return k * v1;  // unity gain at the centre
            case SynthFilter::None:
                break;
        }
        return in;
    }
};

// The held part of the envelope, `t` seconds after the note began.
struct Envelope {
    double attack, invAttack, decay, invDecay, sustain;
    // Members initialise in declaration order, so invAttack already sees the raised attack. With a
    // decay of 0, invDecay is never used, since Held skips its decay branch.
    explicit Envelope(const SynthVoice& v)
        : attack(std::max(v.attack, kMinAttack)),
          invAttack(1 / attack),
          decay(v.decay),
          invDecay(v.decay > 0 ? 1 / v.decay : 0),
          sustain(v.sustain) {}
    // A straight rise to 1, then a parabola that flattens as it meets the sustain level: with
    // sustain 0.5, halfway through the decay gives 0.5 + 0.5 * 0.25 = 0.625.
    double Held(double t) const {
        if (t < attack) return t * invAttack;
        t -= attack;
        if (t < decay) {
            const double u = 1 - t * invDecay;
            return sustain + (1 - sustain) * u * u;
        }
        return sustain;
    }
};

// From `from` towards `to` (0: stay) exponentially, reaching it after `span` seconds.
double Sweep(double from, double to, double t, double span) {
    if (!(to > 0) || to == from) return from;
    // Equal times give equal ratios: 440 to 880 over 1 s is at about 622 after half of it. The min
    // holds the end value once the span is over.
    return from * std::pow(to / from, std::min(t / span, 1.0));
}

// One note: held for `gate` seconds, then released. Added into `out` from `at`; with `wrap` what
// runs past the end continues at the start (a loop), else it is cut.
void RenderNote(const SynthVoice& v, double freq, double gate, uint32_t seed, int rate,
                std::vector<float>& out, size_t at, bool wrap) {
    if (out.empty()) return;
    const double release = std::max(v.release, kMinRelease), invRelease = 1 / release;
    const size_t n = size_t(std::lround((gate + release) * rate));
    const double span = v.sweep > 0 ? v.sweep : gate + release;
    const double gain = FromDecibels(v.gain), invRate = 1.0 / rate;
    const Envelope envelope(v);
    // The release starts from the level really reached: a gate of 5 ms within a 10 ms attack lets
    // go from 0.5, not from the sustain level, so there is no jump.
    const double releaseFrom = envelope.Held(gate);
    Noise noise(seed);
    Svf svf;
    double phase = 0, modPhase = 0, dt = 0, index = v.fmIndex, cutoff = v.cutoff;
    size_t j = at;
    if (wrap) j %= out.size();
    for (size_t i = 0; i < n; ++i, ++j) {
        if (j >= out.size()) {
            if (!wrap) break;
            j = 0;
        }
        const double t = double(i) * invRate;
        double env;
        if (t < gate) {
            env = envelope.Held(t);
        } else {
            const double r = 1 - std::min((t - gate) * invRelease, 1.0);
            env = releaseFrom * r * r;
        }
        if (i % kControlFrames == 0) {
            // The end of a sweep is authored for the voice's own pitch; notes keep its ratio.
            double f = Sweep(freq, v.freqEnd > 0 ? v.freqEnd * freq / v.freq : 0, t, span);
            if (v.vibratoDepth != 0)
                f *= std::pow(2.0, v.vibratoDepth / 12 * std::sin(kTau * v.vibratoRate * t));
            // The cap keeps Blep's windows after and before a jump (t < dt and t > 1 - dt) from
            // overlapping. At 48000 Hz, anything above 16000 Hz plays as 16000 Hz.
            dt = std::min(f / rate, 1.0 / 3);
            // 0 is a valid end for the index, so a negative value stands for no movement. The path
            // is linear, since an exponential one could not reach 0.
            if (v.fmIndexEnd >= 0)
                index = v.fmIndex + (v.fmIndexEnd - v.fmIndex) * std::min(t / span, 1.0);
            cutoff = Sweep(v.cutoff, v.cutoffEnd, t, span);
        }
        double y = 0;
        switch (v.wave) {
            case SynthWave::Sine: {
                // Phase modulation with the index in radians. At an fmRatio of 0 the modulator's
                // phase stays 0 and the index has no effect.
                const double pm = index > 0 ? index * std::sin(kTau * modPhase) : 0;
                y = std::sin(kTau * phase + pm);
                break;
            }
            case SynthWave::Triangle:
                // The corners lie at phase 0 (peak) and 0.5 (trough). The slope turns by 8 per
                // cycle at each, so by 8 * dt per sample; the residuals lower the peak and lift
                // the trough.
                y = 2 * std::abs(2 * phase - 1) - 1;
                y += 8 * dt * (Blamp(Wrap(phase + 0.5), dt) - Blamp(phase, dt));
                break;
            case SynthWave::Square:
                y = phase < v.duty ? 1 : -1;
                // The second residual needs the phase since the fall at duty: with duty 0.25 and
                // phase 0.3, Wrap(1.05) gives 0.05.
                y += Blep(phase, dt) - Blep(Wrap(phase + 1 - v.duty), dt);
                break;
            case SynthWave::Saw:
                y = 2 * phase - 1 - Blep(phase, dt);
                break;
            case SynthWave::Noise:
                y = noise.Next();
                break;
        }
        phase = Wrap(phase + dt);
        modPhase = Wrap(modPhase + dt * v.fmRatio);
        // Filtering comes before the envelope, so the filter's ringing fades with the note instead
        // of being cut off at its end.
        if (v.filter != SynthFilter::None) y = svf.Process(y, v.filter, cutoff, v.q, rate);
        out[j] += float(y * env * gain);
    }
}

// Scales to the clip's peak; silence stays silence.
void Normalize(std::vector<float>& samples, double peakDecibels) {
    // The whole buffer gets one scale, so a voice's gain only sets its balance against the clip's
    // other voices: a lone layer ends up as loud at -20 as at 0.
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::abs(s));
    if (!(peak > 0)) return;
    const float scale = float(FromDecibels(peakDecibels) / peak);
    for (float& s : samples) s *= scale;
}

std::vector<float> RenderEffect(const SynthClip& clip, int rate) {
    std::vector<float> out(size_t(std::lround(clip.seconds * rate)), 0.0f);
    const uint32_t seed = Hash(clip.name);
    for (size_t l = 0; l < clip.layers.size(); ++l) {
        const SynthLayer& layer = clip.layers[l];
        const std::vector<double> steps =
            layer.semitones.empty() ? std::vector<double>{0} : layer.semitones;
        for (size_t k = 0; k < steps.size(); ++k) {
            const double start = layer.start + double(k) * layer.every;
            if (start >= clip.seconds) break;
            // A length includes the release: 0.5 s with a release of 0.1 holds for 0.4. A length
            // of 0 runs to the clip's end.
            const double length = layer.length > 0 ? layer.length : clip.seconds - start;
            const double release = std::max(layer.voice.release, kMinRelease);
            const double freq = layer.voice.freq * std::pow(2.0, steps[k] / 12);
            // The multipliers spread the small layer and step numbers over the seed's bits, so
            // noise differs between layers and steps.
            RenderNote(layer.voice, freq, std::max(length - release, 0.0),
                       seed ^ uint32_t(l * 0x9e3779b9u) ^ uint32_t(k * 0x85ebca6bu), rate, out,
                       size_t(std::lround(start * rate)), false);
        }
    }
    // At 48000 Hz this is the last 192 samples, the final one multiplied by 0. It comes before
    // Normalize so that the peak is measured on the faded sound.
    const size_t fade = std::min(out.size(), size_t(kEndFade * rate));
    for (size_t i = 0; i < fade; ++i) out[out.size() - 1 - i] *= float(i) / float(fade);
    Normalize(out, clip.peak);
    return out;
}

// The tracks line up again only after the least common multiple of their lengths: 16 and 12 steps
// give 48.
int CycleSteps(const SynthPattern& p) {
    int steps = 1;
    for (const auto& t : p.tracks) steps = std::lcm(steps, t.length);
    return steps;
}

double NominalStepSeconds(const SynthPattern& p) {
    return 60.0 / (p.bpm * p.stepsPerBeat);
}

// Rounds to the nearest whole number, at least 1: a 30 s clip with a cycle of 64 steps at 0.125 s
// holds 3.75, so 4.
int Cycles(const SynthClip& clip) {
    const double cycle = CycleSteps(clip.pattern) * NominalStepSeconds(clip.pattern);
    return std::max(1, int(std::lround(clip.seconds / cycle)));
}

// One cycle rendered as a loop, then repeated to fill the clip.
std::vector<float> RenderMusic(const SynthClip& clip, int rate) {
    const SynthPattern& p = clip.pattern;
    const int cycles = Cycles(clip), cycleSteps = CycleSteps(p);
    // The cycle is stretched or squeezed to fit the clip: 30 s over 4 cycles makes 7.5 s each
    // where the tempo asked for 8. Rounding leaves the total up to half a sample per cycle off.
    const size_t cycleLength = size_t(std::lround(clip.seconds * rate / cycles));
    const double stepSamples = double(cycleLength) / cycleSteps;
    std::vector<float> cycle(cycleLength, 0.0f);
    const uint32_t seed = Hash(clip.name);
    for (size_t tr = 0; tr < p.tracks.size(); ++tr) {
        const SynthTrack& track = p.tracks[tr];
        // Counts on through repeats and chord notes, so a repeated noise hit gets a new seed each
        // time round.
        uint32_t note = 0;
        for (int base = 0; base < cycleSteps; base += track.length)
            for (const SynthStep& s : track.notes) {
                // Rounded from the exact step time rather than added up, so errors do not pile up
                // over the cycle.
                const size_t at = size_t(std::lround((base + s.step) * stepSamples));
                const double gate = s.steps * stepSamples / rate;
                // With wrap on, a tail that passes the cycle's end sounds at its start, so the
                // copies made below join without a break.
                for (double f : s.freqs)
                    RenderNote(track.voice, f, gate,
                               seed ^ uint32_t(tr * 0x9e3779b9u) ^ (++note * 0x85ebca6bu), rate,
                               cycle, at, true);
            }
    }
    Normalize(cycle, clip.peak);
    std::vector<float> out;
    out.reserve(cycleLength * size_t(cycles));
    for (int c = 0; c < cycles; ++c) out.insert(out.end(), cycle.begin(), cycle.end());
    return out;
}

// Reads the fields of one entry, refusing any it does not know.
class EntryReader {
  public:
    // Both strings are kept by reference and must outlive the reader.
    EntryReader(const std::string& file, const std::string& clip) : file_(file), clip_(clip) {}

    [[noreturn]] void Fail(const std::string& field, const std::string& problem) const {
        throw ContentError(file_, clip_, field, problem);
    }

    // Fields outside `known` and `more` are refused.
    void Expect(const Json& node, const std::string& where, std::span<const char* const> known,
                std::initializer_list<const char*> more = {}) const {
        if (!node.is_object()) Fail(where, "expected an object");
        auto in = [](auto& list, const std::string& key) {
            return std::any_of(list.begin(), list.end(), [&](const char* k) { return key == k; });
        };
        for (auto& [key, value] : node.items())
            if (!in(known, key) && !in(more, key)) Fail(Join(where, key), "unknown field");
    }

    // The fallback is returned unchecked, so it can lie outside lo to hi and mark a field as not
    // given: freqEnd is read from 1 up but falls back to 0. A value that is no number becomes NaN,
    // which fails the range test.
    double Number(const Json& node, const std::string& where, const char* field, double fallback,
                  double lo, double hi) const {
        auto it = node.find(field);
        if (it == node.end()) return fallback;
        const double v = it->is_number() ? it->get<double>() : std::nan("");
        if (!(v >= lo && v <= hi)) {
            std::ostringstream range;
            range << "expected a number from " << lo << " to " << hi;
            Fail(Join(where, field), range.str());
        }
        return v;
    }

    // A value that is not text matches no name and ends in the same error, which lists the names
    // gathered on the way.
    template <class E>
    E Choice(const Json& node, const std::string& where, const char* field, E fallback,
             std::initializer_list<std::pair<const char*, E>> names) const {
        auto it = node.find(field);
        if (it == node.end()) return fallback;
        std::string list;
        for (const auto& [name, value] : names) {
            if (it->is_string() && it->get<std::string>() == name) return value;
            list += std::string(list.empty() ? "" : ", ") + name;
        }
        Fail(Join(where, field), "expected one of " + list);
    }

    static std::string Join(const std::string& where, const std::string& field) {
        return where.empty() ? field : where + "." + field;
    }

  private:
    const std::string& file_;
    const std::string& clip_;
};

// Expect refuses what is not listed, so a field added to ReadVoice must be added here as well.
constexpr const char* kVoiceFields[] = {
    "wave",    "freq",    "freqEnd",    "sweep",  "duty",  "vibratoRate", "vibratoDepth",
    "fmRatio", "fmIndex", "fmIndexEnd", "attack", "decay", "sustain",     "release",
    "filter",  "cutoff",  "cutoffEnd",  "q",      "gain"};
constexpr const char* kClipFields[] = {"peak", "layers"};
constexpr const char* kMusicFields[] = {"peak", "bpm", "stepsPerBeat", "tracks"};

// The fallbacks of 0 for freqEnd, sweep and cutoffEnd and of -1 for fmIndexEnd lie outside the
// allowed ranges; RenderNote takes them as not given.
SynthVoice ReadVoice(const EntryReader& r, const Json& node, const std::string& where,
                     bool needsFreq) {
    SynthVoice v;
    v.wave = r.Choice<SynthWave>(node, where, "wave", SynthWave::Sine,
                                 {{"sine", SynthWave::Sine},
                                  {"triangle", SynthWave::Triangle},
                                  {"square", SynthWave::Square},
                                  {"saw", SynthWave::Saw},
                                  {"noise", SynthWave::Noise}});
    if (!node.contains("wave"))
        r.Fail(EntryReader::Join(where, "wave"), "every voice names a wave");
    // Tracks pass false for needsFreq, as their notes bring pitches of their own; ReadSteps asks
    // for freq only where an x uses it.
    if (needsFreq && v.wave != SynthWave::Noise && !node.contains("freq"))
        r.Fail(EntryReader::Join(where, "freq"), "a pitched voice needs a frequency");
    v.freq = r.Number(node, where, "freq", v.freq, 1, 20000);
    v.freqEnd = r.Number(node, where, "freqEnd", 0, 1, 20000);
    v.sweep = r.Number(node, where, "sweep", 0, 0.001, 600);
    v.duty = r.Number(node, where, "duty", v.duty, 0.05, 0.95);
    v.vibratoRate = r.Number(node, where, "vibratoRate", 0, 0, 100);
    v.vibratoDepth = r.Number(node, where, "vibratoDepth", 0, 0, 12);
    v.fmRatio = r.Number(node, where, "fmRatio", 0, 0, 32);
    v.fmIndex = r.Number(node, where, "fmIndex", 0, 0, 50);
    v.fmIndexEnd = r.Number(node, where, "fmIndexEnd", -1, 0, 50);
    v.attack = r.Number(node, where, "attack", v.attack, 0, 60);
    v.decay = r.Number(node, where, "decay", v.decay, 0, 60);
    v.sustain = r.Number(node, where, "sustain", v.sustain, 0, 1);
    v.release = r.Number(node, where, "release", v.release, 0, 60);
    v.filter = r.Choice<SynthFilter>(node, where, "filter", SynthFilter::None,
                                     {{"none", SynthFilter::None},
                                      {"lowpass", SynthFilter::LowPass},
                                      {"highpass", SynthFilter::HighPass},
                                      {"bandpass", SynthFilter::BandPass}});
    v.cutoff = r.Number(node, where, "cutoff", v.cutoff, 10, 20000);
    v.cutoffEnd = r.Number(node, where, "cutoffEnd", 0, 10, 20000);
    v.q = r.Number(node, where, "q", v.q, 0.1, 20);
    v.gain = r.Number(node, where, "gain", 0, -60, 0);
    return v;
}

// "C4", "F#3", "Bb2" to Hz.
std::optional<double> NoteFrequency(const std::string& name) {
    // Semitones above C, since octave numbers change at C and not at A.
    static constexpr int kClass[] = {9, 11, 0, 2, 4, 5, 7};  // A..G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return std::nullopt;
    int semitone = kClass[name[0] - 'A'];
    size_t i = 1;
    if (name[i] == '#')
        ++semitone, ++i;
    else if (name[i] == 'b')
        --semitone, ++i;
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '9') return std::nullopt;
    // C4 is 12 * 5 + 0 = 60 and A4 is 69, the 440 Hz reference. Cb4 comes to 59, the B below.
    const int midi = 12 * (name[i] - '0' + 1) + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Steps separated by blanks: a note or chord ("C4", "C4+E4+G4"), "x" (the voice's own pitch),
// "." (rest) or "-" (hold the note before); "|" marks bars for the reader only.
void ReadSteps(const EntryReader& r, const Json& node, const std::string& where,
               SynthTrack& track) {
    const std::string field = EntryReader::Join(where, "notes");
    auto it = node.find("notes");
    std::string text;
    if (it != node.end() && it->is_string()) {
        text = it->get<std::string>();
    } else if (it != node.end() && it->is_array()) {
        for (const Json& bar : *it) {
            if (!bar.is_string()) r.Fail(field, "expected a text of steps or an array of them");
            // The blank keeps the last step of one bar apart from the first of the next.
            text += bar.get<std::string>() + " ";
        }
    } else {
        r.Fail(field, "expected a text of steps or an array of them");
    }
    std::istringstream in(text);
    std::string token;
    while (in >> token) {
        if (token == "|") continue;
        const int step = track.length++;
        if (token == ".") continue;
        if (token == "-") {
            // The note before must end exactly here: in "C4 . -" it ends at step 1, so the hold at
            // step 2 is refused. A hold on the first step fails too.
            if (track.notes.empty() || track.notes.back().step + track.notes.back().steps != step)
                r.Fail(field, "'-' at step " + std::to_string(step) + " holds no note");
            ++track.notes.back().steps;
            continue;
        }
        SynthStep s{step, 1, {}};
        std::istringstream chord(token);
        std::string name;
        while (std::getline(chord, name, '+')) {
            if (name == "x") {
                if (!node.contains("freq") && track.voice.wave != SynthWave::Noise)
                    r.Fail(field, "'x' needs the voice's freq");
                s.freqs.push_back(track.voice.freq);
            } else if (auto f = NoteFrequency(name)) {
                s.freqs.push_back(*f);
            } else {
                r.Fail(field, "unknown step '" + token + "'");
            }
        }
        track.notes.push_back(std::move(s));
    }
    // A length of 0 would make the common multiple 0 and leave the cycle without duration.
    if (track.length == 0) r.Fail(field, "a pattern needs at least one step");
}

}  // namespace

SynthClip ParseSynthClip(const Json& entry, const std::string& name, double seconds,
                         const std::string& file) {
    const EntryReader r(file, name);
    SynthClip clip;
    clip.name = name;
    clip.seconds = seconds;
    // The presence of tracks alone decides between music and effect. An entry that is no object
    // counts as an effect here, so that Expect can report it.
    const bool music = entry.is_object() && entry.contains("tracks");
    if (music)
        r.Expect(entry, "", kMusicFields);
    else
        r.Expect(entry, "", kClipFields);
    clip.peak = r.Number(entry, "", "peak", clip.peak, -40, 0);
    clip.music = music;
    const char* list = music ? "tracks" : "layers";
    auto items = entry.find(list);
    if (items == entry.end() || !items->is_array() || items->empty())
        r.Fail(list, std::string("expected a non-empty array of ") + list);
    for (size_t i = 0; i < items->size(); ++i) {
        const Json& node = (*items)[i];
        const std::string where = std::string(list) + "[" + std::to_string(i) + "]";
        if (music) {
            r.Expect(node, where, kVoiceFields, {"notes"});
            SynthTrack track;
            track.voice = ReadVoice(r, node, where, false);
            ReadSteps(r, node, where, track);
            clip.pattern.tracks.push_back(std::move(track));
        } else {
            r.Expect(node, where, kVoiceFields, {"start", "length", "semitones", "every"});
            SynthLayer layer;
            layer.voice = ReadVoice(r, node, where, true);
            layer.start = r.Number(node, where, "start", 0, 0, seconds);
            layer.length = r.Number(node, where, "length", 0, 0, 600);
            layer.every = r.Number(node, where, "every", layer.every, 0.001, 60);
            if (auto s = node.find("semitones"); s != node.end()) {
                if (!s->is_array() || s->empty())
                    r.Fail(where + ".semitones", "expected a non-empty array of numbers");
                for (const Json& st : *s) {
                    if (!st.is_number() || std::abs(st.get<double>()) > 48)
                        r.Fail(where + ".semitones", "expected numbers from -48 to 48");
                    layer.semitones.push_back(st.get<double>());
                }
            }
            clip.layers.push_back(std::move(layer));
        }
    }
    if (music) {
        SynthPattern& p = clip.pattern;
        p.bpm = r.Number(entry, "", "bpm", p.bpm, 20, 400);
        p.stepsPerBeat = int(r.Number(entry, "", "stepsPerBeat", p.stepsPerBeat, 1, 16));
        const int cycleSteps = CycleSteps(p);
        if (cycleSteps > kMaxCycleSteps)
            r.Fail("tracks", "the pattern lengths make a cycle of " + std::to_string(cycleSteps) +
                                 " steps, more than " + std::to_string(kMaxCycleSteps));
        // The step length the renderer will use. A 30 s clip of 64 steps at 120 bpm, 4 to a beat,
        // gets 4 cycles and 0.1172 s a step against a nominal 0.125: 6.7% off, accepted. At 10 s,
        // one cycle would need 0.1563 s, 20% off, and the message proposes 96 bpm.
        const double fitted = seconds / (Cycles(clip) * cycleSteps);
        if (std::abs(NominalStepSeconds(p) / fitted - 1) > kTempoSlack) {
            std::ostringstream problem;
            problem << "whole cycles of the pattern do not fit the clip's " << seconds
                    << " s at this tempo (about " << std::lround(60 / (fitted * p.stepsPerBeat))
                    << " would)";
            r.Fail("bpm", problem.str());
        }
    }
    return clip;
}

// Works from its arguments alone, so several threads can render different clips at once.
std::vector<float> RenderSynthClip(const SynthClip& clip, int sampleRate) {
    return clip.music ? RenderMusic(clip, sampleRate) : RenderEffect(clip, sampleRate);
}

SoundBank SoundBank::Load(Engine& engine, int sampleRate) {
    const std::string file = std::string(kSynthPath) + ".json";
    if (!engine.resources.Exists(kSynthPath))
        throw ContentError(file, "", "", "the file is missing: every clip is made from it");
    if (!engine.resources.Exists(kClipsPath))
        throw ContentError(file, "", "", std::string("no ") + kClipsPath + ".json lists the clips");
    const Json& doc = engine.resources.LoadJson(kSynthPath);
    const Json& clips = engine.resources.LoadJson(kClipsPath);
    if (!doc.is_object()) throw ContentError(file, "", "", "expected {\"clip name\": {...}}");
    auto& audio = engine.Module<AudioModule>();
    std::vector<SynthClip> parsed;
    for (auto& [name, entry] : doc.items()) {
        // Both directions are checked: an entry without a clip has no length to render to, and a
        // clip without an entry, caught by the next loop, has no sound.
        if (!clips.is_object() || !clips.contains(name))
            throw ContentError(file, name, "",
                               std::string("no clip of this name in ") + kClipsPath + ".json");
        parsed.push_back(ParseSynthClip(entry, name, audio.ClipLength(name), file));
    }
    for (auto& [name, seconds] : clips.items())
        if (!doc.contains(name)) throw ContentError(file, name, "", "the clip has no entry");
    // Clips are independent and rendering is pure, so a few workers share them at no cost to
    // determinism; the longest go first. Every worker has finished before this returns.
    std::sort(parsed.begin(), parsed.end(),
              [](const SynthClip& a, const SynthClip& b) { return a.seconds > b.seconds; });
    // Sized before the threads start, and each index goes to one worker, so the slots need no
    // lock.
    std::vector<std::vector<float>> rendered(parsed.size());
    std::atomic<size_t> next = 0;
    auto work = [&] {
        for (size_t i = next++; i < parsed.size(); i = next++)
            rendered[i] = RenderSynthClip(parsed[i], sampleRate);
    };
    {
        // hardware_concurrency may return 0, which the clamp turns into 1. The calling thread
        // works too, so one fewer is started.
        const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxWorkers);
        std::vector<port::JoiningThread> pool;
        // If a later thread fails to start, those already running carry on, and the shared counter
        // splits the clips among whoever is there.
        try {
            for (unsigned w = 1; w < workers; ++w) pool.emplace_back(work);
        } catch (const std::system_error&) {
            // No threads here (a browser build without them): this one does all the work.
        }
        work();
    }
    SoundBank bank;
    bank.sampleRate_ = sampleRate;
    for (size_t i = 0; i < parsed.size(); ++i) bank.clips_[parsed[i].name] = std::move(rendered[i]);
    return bank;
}

namespace {
struct SoundBankCache {
    std::optional<SoundBank> bank;
};
}  // namespace

const SoundBank& SoundBank::Of(Engine& engine, int sampleRate) {
    auto& cache = engine.LazyInstance<SoundBankCache>();
    if (!cache.bank || cache.bank->sampleRate() != sampleRate) {
        // Dropping the old bank first avoids holding both at once and ends references from earlier
        // calls. If Load throws, the cache stays empty and the next call tries again.
        cache.bank.reset();
        cache.bank = Load(engine, sampleRate);
    }
    return *cache.bank;
}

// Null for an unknown name; otherwise the pointer reaches into the bank and lasts no longer than
// it.
const std::vector<float>* SoundBank::Samples(const std::string& clip) const {
    auto it = clips_.find(clip);
    return it == clips_.end() ? nullptr : &it->second;
}

}  // namespace engine
