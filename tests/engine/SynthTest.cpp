/*
 * Checks synthesised sounds by measuring their samples: helpers give loudness, power at one
 * frequency, pitch, and a fingerprint for telling clips apart. One group of tests shares a bank of
 * the shipped clips, rendered once, and checks levels, lengths, distinctness, loop seams and
 * repeatability. A second parses and renders small JSON entries and compares pitch and silence
 * with their parameters. The last writes small or damaged content into a temporary folder and
 * checks error reports and the reuse of banks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "TestFolder.hpp"
#include "engine/Engine.hpp"
#include "engine/audio/AudioModule.hpp"
#include "engine/audio/Synth.hpp"

using namespace engine;
namespace fs = std::filesystem;

namespace {

constexpr int kRate = kSoundSampleRate;
// As an amplitude, -30 dB is about 0.032 of full scale.
constexpr double kRmsFloorDb = -30;

EngineConfig WithContent(const fs::path& dir) {
    EngineConfig config;
    config.contentDir = dir;
    return config;
}

// Full scale gives 0 dB and a tenth of it -20 dB. Zero gives minus infinity, so silence fails a
// lower limit.
double Db(double linear) {
    return 20 * std::log10(linear);
}

double Rms(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
    // The default end is cut down to the clip's length, so leaving it out measures the whole clip.
    // An empty range returns 0 and never divides by zero.
    to = std::min(to, s.size());
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0;
}

// Power of `s` at `hz` over [from, to), Hann windowed (Goertzel).
double PowerAt(const std::vector<float>& s, double hz, size_t from, size_t to) {
    // w is the phase advance per sample at the wanted frequency. The range must be non-empty and
    // lie inside the clip, as neither is checked here.
    const double w = 2 * std::numbers::pi * hz / kRate, c = 2 * std::cos(w);
    const double n = double(to - from);
    double s1 = 0, s2 = 0;
    for (size_t i = from; i < to; ++i) {
        // The window fades both ends of the range, so a strong tone that does not fit whole cycles
        // leaks less into other frequencies, where it could hide a weak alias.
        const double win = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i - from) / n);
        const double s0 = s[i] * win + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // The squared magnitude, free of phase. Dividing by n squared takes out the range's length: a
    // full-scale sine at hz gives about 1/16 with this window.
    return (s1 * s1 + s2 * s2 - c * s1 * s2) / (n * n);
}

// What a listener tells apart: the loudness over the clip's course (32 slices, relative to its
// loudest) and the balance of its spectrum (24 bands from 60 Hz to 15 kHz, in dB below the
// strongest, averaged over 2048-sample frames).
std::vector<double> Fingerprint(const std::vector<float>& s) {
    std::vector<double> f;
    double loudest = 0;
    for (int k = 0; k < 32; ++k) {
        f.push_back(Rms(s, s.size() * k / 32, s.size() * (k + 1) / 32));
        loudest = std::max(loudest, f.back());
    }
    // Removes the overall level, so a louder copy of a sound counts as the same. The clip must not
    // be silent, as its loudest slice is the divisor.
    for (double& v : f) v /= loudest;
    constexpr size_t kFrame = 2048;
    std::vector<double> bands(24, 0);
    // Only whole frames count, so a clip needs at least 2048 samples and a shorter rest is left
    // out. Band b lies at 60 * 250^(b / 23) Hz, which is even in pitch.
    for (size_t at = 0; at + kFrame <= s.size(); at += kFrame)
        for (size_t b = 0; b < bands.size(); ++b)
            bands[b] += PowerAt(s, 60 * std::pow(250.0, double(b) / 23), at, at + kFrame);
    const double strongest = *std::max_element(bands.begin(), bands.end());
    // The -60 dB floor divided by 60 puts bands between -1 and 0, a span as wide as that of the
    // loudness values, so both parts weigh alike in the distance. The 1e-12 keeps the logarithm
    // finite for an empty band.
    for (double p : bands)
        f.push_back(std::max(10 * std::log10(p / strongest + 1e-12), -60.0) / 60);
    return f;
}

double Distance(const std::vector<double>& a, const std::vector<double>& b) {
    double d = 0;
    for (size_t i = 0; i < a.size(); ++i) d += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(d);
}

// Frequency from upward zero crossings over [from, to).
double MeasuredHz(const std::vector<float>& s, size_t from, size_t to) {
    int crossings = 0;
    size_t first = 0, last = 0;
    for (size_t i = from + 1; i < to; ++i)
        if (s[i - 1] < 0 && s[i] >= 0) {
            if (crossings++ == 0) first = i;
            last = i;
        }
    // n crossings enclose n - 1 periods: crossings at samples 100, 200 and 300 are 2 periods in
    // 200 samples, or kRate / 100 Hz. Fewer than two give 0, so silence fails a pitch check.
    return crossings > 1 ? (crossings - 1) * double(kRate) / double(last - first) : 0;
}

// The shipped sounds, rendered once for the suite.
class ShippedSounds : public ::testing::Test {
  protected:
    // The bank is loaded through the engine, so the engine is created first here and deleted last
    // below.
    static void SetUpTestSuite() {
        engine_ = new Engine(WithContent(RR_TEST_CONTENT_DIR));
        engine_->log.echoToStderr = false;
        bank_ = new SoundBank(SoundBank::Load(*engine_, kRate));
    }
    static void TearDownTestSuite() {
        delete bank_;
        delete engine_;
    }
    static std::map<std::string, float> ClipLengths() {
        std::map<std::string, float> out;
        for (auto& [name, seconds] : engine_->resources.LoadJson("audio/clips").items())
            out[name] = seconds.get<float>();
        return out;
    }
    // A clip's length and its sound come from different files; at() throws if either lacks the
    // name.
    static SynthClip Parse(const std::string& name) {
        return ParseSynthClip(engine_->resources.LoadJson("audio/synth").at(name), name,
                              ClipLengths().at(name), "audio/synth.json");
    }
    static Engine* engine_;
    static SoundBank* bank_;
};
Engine* ShippedSounds::engine_ = nullptr;
SoundBank* ShippedSounds::bank_ = nullptr;

TEST_F(ShippedSounds, EveryClipIsAudibleAtItsLengthAndNeverClips) {
    const auto lengths = ClipLengths();
    // Equal counts plus the lookup of each name mean the bank holds exactly the listed clips and
    // no extra ones.
    ASSERT_EQ(bank_->Clips().size(), lengths.size());
    for (const auto& [name, seconds] : lengths) {
        SCOPED_TRACE(name);
        const std::vector<float>* s = bank_->Samples(name);
        ASSERT_NE(s, nullptr);
        EXPECT_LE(std::abs(double(s->size()) - seconds * kRate), kSoundBlockFrames);
        float peak = 0;
        for (float x : *s) {
            // A NaN would slip past the peak check, since std::max keeps the old peak when the
            // comparison is false.
            ASSERT_TRUE(std::isfinite(x));
            peak = std::max(peak, std::abs(x));
        }
        EXPECT_LE(peak, 1.0f) << "above 0 dBFS";
        EXPECT_GT(Db(Rms(*s)), kRmsFloorDb);
    }
}

// Every source the audio manager plays names a clip the bank made.
TEST_F(ShippedSounds, EverySourceOfTheAudioManagerHasASound) {
    std::set<std::string> clips;
    std::function<void(const Json&)> walk = [&](const Json& node) {
        if (node.is_object()) {
            if (node.value("type", "") == "AudioSource") clips.insert(node.at("clip"));
            for (auto& [key, value] : node.items()) walk(value);
        } else if (node.is_array()) {
            for (const Json& v : node) walk(v);
        }
    };
    walk(engine_->resources.LoadJson("templates/LevelCommon"));
    // The set counts a clip shared by several sources once. The exact number also proves the walk
    // found them, without which the loop below would check nothing.
    EXPECT_EQ(clips.size(), 31u) << "three music tracks and 28 effects";
    for (const std::string& clip : clips) EXPECT_NE(bank_->Samples(clip), nullptr) << clip;
}

TEST_F(ShippedSounds, NoTwoEffectsSoundAlike) {
    std::vector<std::pair<std::string, std::vector<double>>> prints;
    for (const auto& [name, s] : bank_->Clips())
        if (name.rfind("music_", 0) != 0) prints.emplace_back(name, Fingerprint(s));
    double closest = 1e9;
    std::string pair;
    for (size_t i = 0; i < prints.size(); ++i)
        for (size_t j = i + 1; j < prints.size(); ++j) {
            // Differing samples prove little, as a slight change of level is enough; the
            // fingerprint distance asks for more.
            EXPECT_NE(*bank_->Samples(prints[i].first), *bank_->Samples(prints[j].first));
            const double d = Distance(prints[i].second, prints[j].second);
            if (d < closest) closest = d, pair = prints[i].first + " and " + prints[j].first;
        }
    EXPECT_GT(closest, 0.5) << pair << " are the closest pair";
}

TEST_F(ShippedSounds, MusicLoopsWithoutAClick) {
    for (const char* name : {"music_level_0", "music_level_1", "music_level_2"}) {
        SCOPED_TRACE(name);
        const std::vector<float>& s = *bank_->Samples(name);
        std::vector<float> steps;
        // Every seventh step stands for the music's own movement, and nth_element puts its 99th
        // percentile in place without a full sort. The jump from the last sample to the first may
        // be no larger.
        for (size_t i = 1; i < s.size(); i += 7) steps.push_back(std::abs(s[i] - s[i - 1]));
        std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
        const float seam = std::abs(s.front() - s.back());
        EXPECT_LE(seam, steps[steps.size() * 99 / 100]) << "the seam jumps more than the music";
        // Audible all through, not only somewhere: every second has sound.
        for (size_t at = 0; at + kRate <= s.size(); at += kRate)
            ASSERT_GT(Db(Rms(s, at, at + kRate)), -40) << "second " << at / kRate;
    }
}

TEST_F(ShippedSounds, RenderingIsDeterministic) {
    for (const char* name : {"reward_victory", "unit_melee_attack_0", "music_level_1"}) {
        // A clip rendered alone must equal the bank's copy exactly, so it may not depend on clips
        // rendered before it.
        EXPECT_EQ(RenderSynthClip(Parse(name), kRate), *bank_->Samples(name)) << name;
    }
    Engine other(WithContent(RR_TEST_CONTENT_DIR));
    other.log.echoToStderr = false;
    const SoundBank& again = SoundBank::Of(other, kRate);
    EXPECT_EQ(again.Clips(), bank_->Clips()) << "another engine renders the same samples";
    EXPECT_EQ(&SoundBank::Of(other, kRate), &again) << "kept per engine";
}

// Band-limited oscillators keep aliases of their upper harmonics far below the fundamental. At
// 5 kHz and 44.1 kHz the naive waveforms fold a harmonic back only 18 dB (saw, to 4.1 kHz), 17 dB
// (square) and 34 dB (triangle, both to 9.1 kHz) down. Pitch sweeps
// and modulation land where the parameters say.
TEST(SynthVoices, OscillatorsAreBandLimitedAndSweepsLandOnPitch) {
    struct Case {
        const char* wave;
        double freq, alias;
        double maxAliasDb;
    };
    // Harmonic k folds to 44100 - 5000k Hz: the 8th to 4100, the 7th to 9100. Naive strengths of
    // 1/8 (saw), 1/7 (square) and 1/49 (triangle) give the 18, 17 and 34 dB above, so the limits
    // ask for 27, 18 and 14 dB more.
    const Case cases[] = {
        {"saw", 5000, 4100, -45},
        {"square", 5000, 9100, -35},
        {"triangle", 5000, 9100, -48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wave);
        const Json entry = {{"layers", {{{"wave", c.wave}, {"freq", c.freq}, {"sustain", 1}}}}};
        const auto s = RenderSynthClip(ParseSynthClip(entry, "tone", 0.5, "t.json"), kRate);
        // Starting 4096 samples in leaves out the note's onset, whose wider spectrum would blur
        // the measurement.
        const size_t from = 4096, to = from + 8192;
        const double ratio = PowerAt(s, c.alias, from, to) / PowerAt(s, c.freq, from, to);
        EXPECT_LT(10 * std::log10(ratio), c.maxAliasDb);
    }
    const Json sweep = {
        {"layers", {{{"wave", "sine"}, {"freq", 200}, {"freqEnd", 800}, {"sweep", 0.5}}}}};
    const auto s = RenderSynthClip(ParseSynthClip(sweep, "up", 1.0, "t.json"), kRate);
    // The sweep is even in pitch, 200 * 4^(t / 0.5). The first 50 ms centre on 0.025 s, giving
    // 4^0.05 and about 214 Hz. From 0.5 s on the pitch holds at 800.
    EXPECT_NEAR(MeasuredHz(s, 0, kRate / 20), 200 * std::pow(4.0, 0.05), 10);
    EXPECT_NEAR(MeasuredHz(s, kRate * 6 / 10, kRate * 9 / 10), 800, 8);

    const Json arpeggio = {{"layers",
                            {{{"wave", "sine"},
                              {"freq", 440},
                              {"semitones", {0, 12}},
                              {"every", 0.25},
                              {"length", 0.2}}}}};
    const auto a = RenderSynthClip(ParseSynthClip(arpeggio, "arp", 0.5, "t.json"), kRate);
    // The notes last from 0 to 0.2 s and from 0.25 to 0.45 s, and 12 semitones double 440 to 880.
    // Both ranges stay inside their note.
    EXPECT_NEAR(MeasuredHz(a, kRate / 50, kRate / 6), 440, 5);
    EXPECT_NEAR(MeasuredHz(a, kRate * 27 / 100, kRate * 41 / 100), 880, 9);
    EXPECT_LT(Rms(a, kRate / 5 + 100, kRate / 4), 1e-6) << "silent between the two notes";
}

// A pattern's steps become notes: a bar of 2 s, twice in a 4 s clip, holds each note for the
// steps marked and rests where it says.
TEST(SynthVoices, PatternStepsPlaceNotesAndRests) {
    const Json entry = {
        {"bpm", 120},
        {"tracks",
         {{{"wave", "sine"}, {"release", 0.01}, {"notes", "A4 - - - . . . . A5 - . . . . . ."}}}}};
    const auto s = RenderSynthClip(ParseSynthClip(entry, "loop", 4.0, "t.json"), kRate);
    ASSERT_EQ(s.size(), size_t(4 * kRate));
    // Sixteen steps fill the 2 s bar, so a step is an eighth of a second. The A4 holds steps 0 to
    // 3, the A5 steps 8 and 9.
    const size_t step = kRate / 8;
    EXPECT_NEAR(MeasuredHz(s, step / 4, step * 3), 440, 5);
    // Measured from 20 ms into the rest, because the note's 10 ms release still sounds at its
    // start.
    EXPECT_LT(Rms(s, step * 4 + kRate / 50, step * 8), 1e-6) << "the rest";
    EXPECT_NEAR(MeasuredHz(s, step * 8 + step / 4, step * 9 + step / 2), 880, 10);
    EXPECT_GT(Rms(s, step * 16, step * 17), 0.1) << "the bar repeats";
}

// Damaged content is one ContentError naming the file, the clip and the field, before anything
// renders.
class SynthContent : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(dir / "audio");
        std::ofstream(dir / "audio/clips.json") << R"({"blip": 0.2, "song": 2.0})";
    }
    void TearDown() override { fs::remove_all(dir); }
    void WriteSynth(const std::string& text) { std::ofstream(dir / "audio/synth.json") << text; }

    fs::path dir = TestFolder("rr-synth");
};

// Fragments without outer braces, so that tests can join them into one object.
constexpr const char* kBlip = R"("blip": {"layers": [{"wave": "square", "freq": 880}]})";
constexpr const char* kSong =
    R"("song": {"bpm": 120, "tracks": [{"wave": "saw", "notes": "C3 - E3 ."}]})";

TEST_F(SynthContent, DamagedEntriesNameFileClipAndField) {
    struct Case {
        std::string synth, clip, field, problem;
    };
    const std::string song = kSong, blip = kBlip;
    // Apart from the last two, which are broken as a whole, each case has one faulty clip, and the
    // error must point to it. At 50 bpm a step lasts 0.3 s and the four take 1.2 s, which does not
    // divide the 2 s song; at 120 bpm they take 0.5 s.
    const Case cases[] = {
        {"{" + blip + "}", "song", "", "no entry"},
        {"{" + blip + ", " + song + R"(, "boom": {"layers": [{"wave": "sine", "freq": 60}]}})",
         "boom", "", "no clip"},
        {"{" + song + R"(, "blip": {"layers": [{"wave": "squar", "freq": 880}]}})", "blip",
         "layers[0].wave", "one of"},
        {"{" + song + R"(, "blip": {"layers": [{"wave": "sine", "frq": 880}]}})", "blip",
         "layers[0].frq", "unknown"},
        {"{" + song + R"(, "blip": {"layers": [{"wave": "sine"}]}})", "blip", "layers[0].freq",
         "frequency"},
        {"{" + song + R"(, "blip": {"peak": 3, "layers": [{"wave": "sine", "freq": 9}]}})", "blip",
         "peak", "from -40 to 0"},
        {"{" + song + R"(, "blip": {"layers": []}})", "blip", "layers", "non-empty"},
        {"{" + blip + R"(, "song": {"bpm": 120, "tracks": [{"wave": "saw", "notes": "C3 H9"}]}})",
         "song", "tracks[0].notes", "'H9'"},
        {"{" + blip + R"(, "song": {"bpm": 120, "tracks": [{"wave": "saw", "notes": ". - C3"}]}})",
         "song", "tracks[0].notes", "holds no note"},
        {"{" + blip + R"(, "song": {"bpm": 50, "tracks": [{"wave": "saw", "notes": "C3 - - -"}]}})",
         "song", "bpm", "do not fit"},
        {"{" + blip + R"(, "song": {"bpm": 120, "tracks": [{"wave": "sine", "notes": "x ."}]}})",
         "song", "tracks[0].notes", "freq"},
        {"[1, 2]", "", "", "expected"},
        {"{" + blip + ", " + song, "", "", ""},  // not JSON
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.synth);
        WriteSynth(c.synth);
        // A fresh engine for each case keeps content loaded by the case before from being reused.
        Engine e(WithContent(dir));
        e.log.echoToStderr = false;
        try {
            SoundBank::Load(e, 8000);
            ADD_FAILURE() << "loaded";
        } catch (const ContentError& error) {
            EXPECT_EQ(error.file, "audio/synth.json");
            EXPECT_EQ(error.object, c.clip);
            EXPECT_EQ(error.field, c.field);
            EXPECT_NE(error.problem.find(c.problem), std::string::npos) << error.what();
        }
    }
    fs::remove(dir / "audio/synth.json");
    Engine e(WithContent(dir));
    EXPECT_THROW(SoundBank::Load(e, 8000), ContentError) << "a missing file is an error too";
}

TEST_F(SynthContent, OneBankPerEngineAndRate) {
    WriteSynth("{" + std::string(kBlip) + ", " + kSong + "}");
    Engine e(WithContent(dir));
    const SoundBank& bank = SoundBank::Of(e, 8000);
    // The same rate returns the same object. At 0.2 s, blip has 1600 samples at 8000 Hz and 3200
    // at 16000, so one engine has to keep its banks apart by rate.
    EXPECT_EQ(&SoundBank::Of(e, 8000), &bank);
    EXPECT_EQ(bank.Samples("blip")->size(), 1600u);
    EXPECT_EQ(bank.Samples("nothing"), nullptr);
    EXPECT_EQ(SoundBank::Of(e, 16000).Samples("blip")->size(), 3200u) << "another rate renders";
}

}  // namespace
