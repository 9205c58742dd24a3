/*
 * Checks that SoundOutput mirrors the engine's AudioSources onto real mixer channels, and that a
 * failed Open returns nothing and logs one line. The fixture writes a tiny audio folder, starts an
 * engine over it and collects the log messages in lines. The first test changes sources, groups
 * and the listener, runs a frame and reads the channels back. The second breaks the driver, then
 * the synth file, then repairs both and opens again.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestFolder.hpp"
#include "engine/Engine.hpp"
#include "engine/audio/Audio.hpp"
#include "frontend/SoundOutput.hpp"

using namespace engine;
using frontend::SoundOutput;
namespace fs = std::filesystem;

namespace {

// A game with two sounds, a short effect and a looping song, on SDL's dummy audio driver, which
// plays into nothing at real speed.
class SoundOutputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(dir / "audio");
        std::ofstream(dir / "audio/clips.json") << R"({"blip": 0.2, "song": 2.0})";
        std::ofstream(dir / "audio/Mixer.json") << R"({"groups": [
            {"name": "Music", "parameter": "MusicParam"}, {"name": "UI", "parameter": "UIParam"}]})";
        WriteSynth(R"({"blip": {"layers": [{"wave": "square", "freq": 880}]},
            "song": {"bpm": 120, "tracks": [{"wave": "saw", "notes": "C3 - E3 ."}]}})");
        // Set before any Open, because SDL picks its driver from the environment when audio
        // starts.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        RegisterAudioComponents(engine.registry);
        engine.scenes.CreateScene("Test");
        engine.log.echoToStderr = false;
        logSub = engine.log.logMessageReceived.Subscribe(
            [this](const std::string& m, const std::string&, LogType) { lines.push_back(m); });
    }
    void TearDown() override {
        // The environment belongs to the whole process, so the setting would otherwise carry over
        // into later tests.
        unsetenv("SDL_AUDIODRIVER");
        fs::remove_all(dir);
    }
    void WriteSynth(const std::string& text) { std::ofstream(dir / "audio/synth.json") << text; }

    AudioSource& Source(const std::string& clip, const std::string& group, bool loop) {
        auto& g = engine.CreateObject(clip);
        // Inactive while the fields are filled in, so playOnAwake is already false when the object
        // is activated.
        g.SetActive(false);
        auto* s = g.AddComponent<AudioSource>();
        s->clip = clip;
        s->outputGroup = group;
        s->loop = loop;
        s->playOnAwake = false;
        g.SetActive(true);
        return *s;
    }
    // The engine steps first, so Update sees the sources as this frame left them.
    void Frame(SoundOutput& out) {
        engine.Frame(1.0f / 60);
        out.Update();
    }

    // Declared before engine, whose initialiser reads it; members are built in declaration order.
    fs::path dir = TestFolder("rr-sound");
    Engine engine{[this] {
        EngineConfig c;
        c.contentDir = dir;
        return c;
    }()};
    Engine::Scope scope{engine};
    std::vector<std::string> lines;
    // Declared after lines, so it is destroyed first and the callback cannot push into a dead
    // vector.
    Subscription logSub;
};

TEST_F(SoundOutputTest, ChannelsFollowPlayVolumePitchPauseAndStop) {
    auto out = SoundOutput::Open(engine);
    ASSERT_TRUE(out) << (lines.empty() ? "" : lines[0]);
    EXPECT_TRUE(lines.empty()) << lines[0];
    AudioSource& blip = Source("blip", "UI", false);
    AudioSource& song = Source("song", "Music", true);
    engine.Module<AudioModule>().mixer().SetFloat("UIParam", VolumeToDecibels(0.5f));
    song.volume = 0.25f;
    Frame(*out);
    EXPECT_FALSE(out->Channel(blip)) << "nothing plays before Play";

    blip.Play();
    song.Play();
    Frame(*out);
    auto b = out->Channel(blip), s = out->Channel(song);
    ASSERT_TRUE(b && s);
    EXPECT_TRUE(b->playing && s->playing);
    // Full volume is 128 here: the group's 0.5 gives 64, and the song's own 0.25 gives 32.
    EXPECT_EQ(b->volume, 64) << "the UI group at -6 dB";
    EXPECT_EQ(s->volume, 32);
    // 0.2 s at 44100 frames a second is 8820.
    EXPECT_EQ(b->frames, 8820u);
    EXPECT_FALSE(b->looping);
    EXPECT_TRUE(s->looping);

    // Changed just before the pause: the channel reads 0 while paused, then 64 (0.5 of 128) once
    // resumed.
    song.volume = 0.5f;  // a fade step
    engine.Module<AudioModule>().listener.pause = true;
    Frame(*out);
    EXPECT_EQ(out->Channel(song)->volume, 0) << "the model hears nothing while paused";
    EXPECT_TRUE(out->Channel(song)->paused);
    engine.Module<AudioModule>().listener.pause = false;
    Frame(*out);
    EXPECT_FALSE(out->Channel(song)->paused);
    EXPECT_EQ(out->Channel(song)->volume, 64);

    blip.pitch = 1.1f;
    blip.Play();
    Frame(*out);
    ASSERT_TRUE(out->Channel(blip));
    // 8820 / 1.1 is about 8018.2, kept as whole frames.
    EXPECT_EQ(out->Channel(blip)->frames, 8018u) << "played faster, so shorter";

    song.Stop();
    Frame(*out);
    EXPECT_FALSE(out->Channel(song));
    // The next Update runs with the source already gone and must still log nothing.
    engine.DestroyImmediate(&blip.gameObject());
    Frame(*out);
    EXPECT_TRUE(lines.empty()) << lines[0];
}

TEST_F(SoundOutputTest, WithoutADeviceOrWithDamagedSoundsOneLineAndSilence) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(SoundOutput::Open(engine));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("no audio device"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("runs silent"), std::string::npos) << lines[0];

    lines.clear();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The song is still listed in clips.json but has no recipe now, so Open fails and its line
    // names both file and clip.
    WriteSynth(R"({"blip": {"layers": [{"wave": "square", "freq": 880}]}})");
    EXPECT_FALSE(SoundOutput::Open(engine));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("audio/synth.json"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("song"), std::string::npos) << lines[0];

    lines.clear();
    WriteSynth(R"({"blip": {"layers": [{"wave": "square", "freq": 880}]},
        "song": {"bpm": 120, "tracks": [{"wave": "saw", "notes": "C3 - E3 ."}]}})");
    // Without this, data cached from the earlier synth.json could outlive the rewrite.
    engine.resources.ClearCache();
    EXPECT_TRUE(SoundOutput::Open(engine)) << "the device opens again after a failure";
    EXPECT_TRUE(lines.empty());
}

}  // namespace
