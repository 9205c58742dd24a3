/*
 * Checks the audio module from decibel arithmetic up to playing sources, comparing play state,
 * position and gain with worked values. The decibel and mixer tests call functions or an
 * AudioMixer directly, while the fixture tests write a small content folder, build an engine on it
 * and move AudioSource components forward with engine.Frame. A source's gain is the product of its
 * own volume, its group's gain and the listener's volume, so the gain test changes these factors
 * in turn. Warnings reach a list through a log subscription, and the list's length shows whether a
 * problem was reported once or repeatedly.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "TestFolder.hpp"
#include "engine/Engine.hpp"
#include "engine/Prefab.hpp"
#include "engine/audio/Audio.hpp"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A fixed step lets the tests turn frame counts into seconds: 30 frames are 0.5 s, the length of
// "blip".
constexpr float kFrame = 1.0f / 60;

EngineConfig WithContent(const fs::path& dir) {
    EngineConfig config;
    config.contentDir = dir;
    return config;
}

// Content with two clips and a mixer of two groups on one parameter plus one of its own.
class AudioTest : public ::testing::Test {
  protected:
    // Runs as a member initializer, before the engine exists. A folder left by an aborted run is
    // removed first, and each temporary ofstream closes at the end of its statement, so the files
    // are complete when the engine reads them.
    static fs::path MakeContent() {
        fs::path dir = TestFolder("rr-audio");
        fs::remove_all(dir);
        fs::create_directories(dir / "audio");
        std::ofstream(dir / "audio/clips.json") << R"({"blip": 0.5, "song": 2.0})";
        std::ofstream(dir / "audio/Mixer.json") << R"({"groups": [
            {"name": "Music", "parameter": "MusicParam"},
            {"name": "UI", "parameter": "SfxParam"},
            {"name": "VFX", "parameter": "SfxParam"}]})";
        return dir;
    }

    void SetUp() override {
        RegisterAudioComponents(engine.registry);
        engine.scenes.CreateScene("Test");
        engine.log.echoToStderr = false;
        // The handler lives only as long as the returned Subscription, so it is kept in a member;
        // dropping it here would leave the warnings list empty.
        logSub = engine.log.logMessageReceived.Subscribe(
            [this](const std::string& m, const std::string&, LogType t) {
                if (t == LogType::Warning) warnings.push_back(m);
            });
    }
    void TearDown() override { fs::remove_all(content); }

    // Configures the source while its object is inactive. Adding a component to an active object
    // enables it at once, so playOnAwake and clip would otherwise be set too late for the first
    // activation.
    AudioSource& MakeSource(const std::string& clip, bool playOnAwake = false) {
        auto& g = engine.CreateObject("Source");
        g.SetActive(false);
        auto* s = g.AddComponent<AudioSource>();
        s->clip = clip;
        s->playOnAwake = playOnAwake;
        g.SetActive(true);
        return *s;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kFrame);
    }
    AudioModule& audio() { return engine.Module<AudioModule>(); }

    // Declaration order matters here: content must be written before engine is built from it, and
    // scope follows the engine it refers to. Destruction runs backwards, so logSub goes before the
    // warnings list its handler writes to.
    fs::path content = MakeContent();
    Engine engine{WithContent(content)};
    Engine::Scope scope{engine};
    std::vector<std::string> warnings;
    Subscription logSub;
};

TEST(AudioDecibels, VolumeToDecibelsTable) {
    struct Case {
        float volume, decibels;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Expected values follow 20 * log10(volume): 0.5 gives -6.0206 and 1.2e-4 gives -78.416, just
    // above the floor. 1e-7 would give -140 and is held at -80; zero, negative and NaN volumes
    // have no usable logarithm and land on the floor too.
    const Case cases[] = {
        {1.0f, 0.0f},    {0.5f, -6.0206f}, {0.1f, -20.0f},  {2.0f, 6.0206f}, {0.0f, -80.0f},
        {1e-4f, -80.0f}, {1e-7f, -80.0f},  {-0.5f, -80.0f}, {nan, -80.0f},   {1.2e-4f, -78.416f},
    };
    for (const Case& c : cases) {
        const float db = VolumeToDecibels(c.volume);
        EXPECT_TRUE(std::isfinite(db)) << c.volume;
        EXPECT_NEAR(db, c.decibels, 1e-3f) << "volume " << c.volume;
    }
    EXPECT_EQ(DecibelsToGain(-80.0f), 0.0f) << "the floor is silence, not 1e-4";
    EXPECT_EQ(DecibelsToGain(-std::numeric_limits<float>::infinity()), 0.0f);
    // The inverse is 10^(dB / 20), so -6.0206 dB leads back to 0.5. Only the floor breaks the
    // round trip, since it maps to exactly 0.
    EXPECT_NEAR(DecibelsToGain(-6.0206f), 0.5f, 1e-5f);
    EXPECT_NEAR(DecibelsToGain(0.0f), 1.0f, 1e-6f);
}

TEST(AudioMixerModel, ParametersByNameWithFloorAndCeiling) {
    AudioMixer m;
    ASSERT_TRUE(m.AddGroup("UI", "SfxParam"));
    ASSERT_TRUE(m.AddGroup("VFX", "SfxParam", -10.0f));  // shares; the first default holds
    ASSERT_TRUE(m.AddGroup("Music", "MusicParam", -3.0f));
    // A group name may be used once, even when the second entry asks for another parameter.
    EXPECT_FALSE(m.AddGroup("UI", "Other"));

    float out = 123;
    EXPECT_FALSE(m.GetFloat("Missing", out));
    EXPECT_EQ(out, 123) << "an unknown name leaves the output alone";
    EXPECT_FALSE(m.SetFloat("Missing", 0));
    EXPECT_FALSE(m.SetFloat("SfxParam", std::numeric_limits<float>::quiet_NaN()));

    ASSERT_TRUE(m.GetFloat("MusicParam", out));
    EXPECT_EQ(out, -3.0f);
    // Minus infinity has a place below the floor and is clamped with success, whereas the NaN
    // above cannot be ordered and is refused.
    EXPECT_TRUE(m.SetFloat("SfxParam", -std::numeric_limits<float>::infinity()));
    ASSERT_TRUE(m.GetFloat("SfxParam", out));
    EXPECT_EQ(out, kMixerFloorDecibels);
    EXPECT_EQ(*m.GroupGain("UI"), 0.0f);
    EXPECT_EQ(*m.GroupGain("VFX"), 0.0f) << "both groups follow their shared parameter";
    EXPECT_TRUE(m.SetFloat("SfxParam", 50));
    m.GetFloat("SfxParam", out);
    EXPECT_EQ(out, kMixerCeilingDecibels);
    EXPECT_FALSE(m.GroupGain("Nope").has_value());

    // One entry per parameter, in order of first use: UI and VFX share SfxParam, so it appears
    // once. Its 20 is what the clamp left of 50; MusicParam still has its default.
    const std::vector<std::pair<std::string, float>> expected{{"SfxParam", 20.0f},
                                                              {"MusicParam", -3.0f}};
    EXPECT_EQ(m.Parameters(), expected);
}

TEST(AudioMixerModel, ShippedMixerExposesTheFourVolumesAtZero) {
    Engine e{WithContent(RR_TEST_CONTENT_DIR)};
    AudioMixer& m = e.Module<AudioModule>().mixer();
    const std::vector<std::pair<std::string, std::string>> groups{
        {"Music", "MusicParam"}, {"UI", "UIParam"}, {"Units", "UnitsParam"}, {"VFX", "VFXParam"}};
    ASSERT_EQ(m.Groups().size(), groups.size());
    for (size_t i = 0; i < groups.size(); ++i) {
        EXPECT_EQ(m.Groups()[i].name, groups[i].first);
        EXPECT_EQ(m.Groups()[i].parameter, groups[i].second);
        // Starts at a value the mixer should not report, so a 0 afterwards must come from
        // GetFloat.
        float db = -1;
        EXPECT_TRUE(m.GetFloat(groups[i].second, db));
        EXPECT_EQ(db, 0.0f);
        // Sets this parameter to about -6.02 dB before the next group is read; the later groups
        // must still read 0, which shows that the parameters are independent.
        EXPECT_TRUE(m.SetFloat(groups[i].second, VolumeToDecibels(0.5f)));
        EXPECT_NEAR(*m.GroupGain(groups[i].first), 0.5f, 1e-5f);
    }
}

TEST(AudioMixerModel, BadMixerDataNamesTheField) {
    struct Case {
        const char* json;
        const char* object;
        const char* field;
    };
    // Errors at the top level name no object. Errors found while reading an entry name it by
    // index, and the range and duplicate checks name the group itself. A default of -90 is an
    // error in data, although SetFloat clamps values that are too low.
    const Case cases[] = {
        {R"([])", "", ""},
        {R"({})", "", "groups"},
        {R"({"groups": {}})", "", "groups"},
        {R"({"groups": [{"name": "UI"}]})", "groups[0]", "parameter"},
        {R"({"groups": [{"name": "", "parameter": "P"}]})", "groups[0]", "name"},
        {R"({"groups": [{"name": "UI", "parameter": "P", "volume": 0}]})", "groups[0]", "volume"},
        {R"({"groups": [{"name": "UI", "parameter": "P", "default": -90}]})", "UI", "default"},
        {R"({"groups": [{"name": "UI", "parameter": "P"}, {"name": "UI", "parameter": "Q"}]})",
         "UI", "name"},
        {R"({"groups": [], "extra": 1})", "", "extra"},
    };
    for (const Case& c : cases) {
        try {
            AudioMixer::FromJson(Json::parse(c.json), "audio/Mixer.json");
            // ADD_FAILURE does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file, "audio/Mixer.json");
            EXPECT_EQ(e.object, c.object) << c.json;
            EXPECT_EQ(e.field, c.field) << c.json;
        }
    }
}

TEST_F(AudioTest, PlaybackTimingByPitchAndLoop) {
    struct Case {
        const char* clip;  // blip 0.5 s, song 2 s
        float pitch;
        bool loop;
        int frames;  // after Play
        bool playing;
        float time;
    };
    // Position is frames * pitch / 60, less whole clip lengths when looping. With pitch 3 and 25
    // frames that is 1.25 s, and two wraps of 0.5 s leave 0.25. With pitch 0.7 and 50 frames it is
    // 0.5833 s, so one wrap leaves 0.0833 and not 0.
    const Case cases[] = {
        {"blip", 1.0f, false, 0, true, 0.0f},
        {"blip", 1.0f, false, 15, true, 0.25f},
        {"blip", 1.0f, false, 29, true, 29.0f / 60},
        {"blip", 1.0f, false, 30, false, 0.0f},  // ends exactly at its length
        {"blip", 2.0f, false, 14, true, 28.0f / 60},
        {"blip", 2.0f, false, 15, false, 0.0f},
        {"blip", 0.5f, false, 59, true, 59.0f / 120},
        {"blip", 1.0f, true, 30, true, 0.0f},
        {"blip", 1.0f, true, 40, true, 40.0f / 60 - 0.5f},
        {"blip", 3.0f, true, 25, true, 75.0f / 60 - 1.0f},  // wraps twice
        {"blip", 0.7f, true, 50, true, 35.0f / 60 - 0.5f},  // keeps the overshoot
        {"song", 1.0f, false, 90, true, 1.5f},
        {"song", 0.0f, false, 200, true, 0.0f},  // held, never ends
    };
    for (const Case& c : cases) {
        AudioSource& s = MakeSource(c.clip);
        s.pitch = c.pitch;
        s.loop = c.loop;
        // Play is called between frames, so the very next frame already advances the source by a
        // full step.
        s.Play();
        Frames(c.frames);
        EXPECT_EQ(s.isPlaying(), c.playing)
            << c.clip << " pitch " << c.pitch << " loop " << c.loop << " after " << c.frames;
        EXPECT_NEAR(s.time(), c.time, 1e-4f)
            << c.clip << " pitch " << c.pitch << " loop " << c.loop << " after " << c.frames;
        // Wrapping around in a loop does not count as another play.
        EXPECT_EQ(s.PlayCount(), 1);
        engine.Destroy(&s.gameObject());
    }
}

// Plays its source from Update on one chosen frame.
class PlayOnFrame : public Component {
  public:
    RR_COMPONENT(PlayOnFrame)
    AudioSource* source = nullptr;
    int64_t frame = 0;

  protected:
    void Update() override {
        // Equality, not >=, makes the source start once; a later frame would restart it.
        if (engine().time.frameCount == frame) source->Play();
    }
};

TEST_F(AudioTest, SourcePlayedInsideAFrameFirstAdvancesInTheNext) {
    AudioSource& s = MakeSource("blip");
    auto* player = engine.CreateObject("Player").AddComponent<PlayOnFrame>();
    player->source = &s;
    // frameCount inside Update is the number of the running frame, so the call falls in the second
    // of the two frames below.
    player->frame = engine.time.frameCount + 2;
    Frames(2);
    ASSERT_TRUE(s.isPlaying());
    EXPECT_EQ(s.time(), 0.0f);
    Frames(29);
    EXPECT_NEAR(s.time(), 29.0f / 60, 1e-4f);
    Frames(1);
    EXPECT_FALSE(s.isPlaying()) << "0.5 s is 30 whole frames after the frame of Play";
}

TEST_F(AudioTest, PlayRestartsStopRewindsAndTimeScaleDoesNotMatter) {
    AudioSource& s = MakeSource("song");
    s.Play();
    engine.time.timeScale = 0;  // a paused game still plays its sound
    Frames(30);
    // 30 unscaled frames make 0.5 s; with scaled time the position would still be 0.
    EXPECT_NEAR(s.time(), 0.5f, 1e-4f);
    // Playing a source that already plays rewinds it and counts again.
    s.Play();
    EXPECT_EQ(s.time(), 0.0f);
    EXPECT_EQ(s.PlayCount(), 2);
    Frames(6);
    EXPECT_NEAR(s.time(), 0.1f, 1e-4f);
    s.Stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.time(), 0.0f);
    Frames(10);
    EXPECT_EQ(s.time(), 0.0f);
    EXPECT_EQ(s.PlayCount(), 2) << "Stop is not a play";
}

TEST_F(AudioTest, PlaysOnEachActivationAndStopsWhenDeactivated) {
    AudioSource& awake = MakeSource("song", true);
    AudioSource& quiet = MakeSource("song", false);
    EXPECT_TRUE(awake.isPlaying());
    EXPECT_EQ(awake.PlayCount(), 1);
    EXPECT_FALSE(quiet.isPlaying());
    // Moves the position off zero, so the 0 after deactivation proves a rewind.
    Frames(10);
    awake.gameObject().SetActive(false);
    EXPECT_FALSE(awake.isPlaying());
    EXPECT_EQ(awake.time(), 0.0f);
    awake.gameObject().SetActive(true);
    EXPECT_TRUE(awake.isPlaying());
    EXPECT_EQ(awake.PlayCount(), 2);

    awake.SetEnabled(false);
    EXPECT_FALSE(awake.isPlaying()) << "disabling the component stops it too";
    awake.SetEnabled(true);
    EXPECT_EQ(awake.PlayCount(), 3);

    // Play on an inactive object changes neither state nor count and logs a warning. The single
    // entry also shows that the activations above logged none.
    quiet.gameObject().SetActive(false);
    quiet.Play();
    EXPECT_FALSE(quiet.isPlaying());
    EXPECT_EQ(quiet.PlayCount(), 0);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("disabled audio source"), std::string::npos);
}

TEST_F(AudioTest, ListenerPauseHoldsEverySourceAndSilencesIt) {
    AudioSource& a = MakeSource("song");
    AudioSource& b = MakeSource("blip");
    a.Play();
    b.Play();
    Frames(6);
    EXPECT_NEAR(a.time(), 0.1f, 1e-4f);
    audio().listener.pause = true;
    // 120 frames are 2 s, four times the length of "blip", which would have ended long ago if the
    // pause did not hold its position.
    Frames(120);
    EXPECT_TRUE(a.isPlaying());
    EXPECT_TRUE(b.isPlaying()) << "a paused short clip does not run out";
    EXPECT_NEAR(a.time(), 0.1f, 1e-4f);
    // The pause shows in the gain, not in isPlaying, so code that asks whether a source is heard
    // must look at the gain.
    EXPECT_EQ(audio().EffectiveGain(a), 0.0f);
    audio().listener.pause = false;
    Frames(6);
    EXPECT_NEAR(a.time(), 0.2f, 1e-4f);
    EXPECT_GT(audio().EffectiveGain(a), 0.0f);
}

TEST_F(AudioTest, EffectiveGainMultipliesSourceGroupAndListener) {
    AudioSource& s = MakeSource("song");
    s.outputGroup = "VFX";
    s.volume = 0.5f;
    EXPECT_EQ(audio().EffectiveGain(s), 0.0f) << "a stopped source is not heard";
    s.Play();
    EXPECT_NEAR(audio().EffectiveGain(s), 0.5f, 1e-6f);
    // Source, group and listener now each contribute 0.5, and 0.5 * 0.5 * 0.5 = 0.125.
    ASSERT_TRUE(audio().mixer().SetFloat("SfxParam", VolumeToDecibels(0.5f)));
    audio().listener.volume = 0.5f;
    EXPECT_NEAR(audio().EffectiveGain(s), 0.125f, 1e-5f);
    // Source volume 3 and listener volume 4 both count as 1, which leaves the group's 0.5 as the
    // result.
    s.volume = 3;  // clamped like the listener's
    audio().listener.volume = 4;
    EXPECT_NEAR(audio().EffectiveGain(s), 0.5f, 1e-5f);
    s.mute = true;
    EXPECT_EQ(audio().EffectiveGain(s), 0.0f);
    EXPECT_TRUE(s.isPlaying());
    s.mute = false;
    audio().mixer().SetFloat("SfxParam", VolumeToDecibels(0.0f));
    EXPECT_EQ(audio().EffectiveGain(s), 0.0f) << "the floor silences the group";

    // An unknown group counts as gain 1, so the source stays audible. Asking twice shows that the
    // warning is not repeated per call.
    s.outputGroup = "Nowhere";
    EXPECT_NEAR(audio().EffectiveGain(s), 1.0f, 1e-6f);
    EXPECT_NEAR(audio().EffectiveGain(s), 1.0f, 1e-6f);
    ASSERT_EQ(warnings.size(), 1u) << "one warning per unknown group";
    EXPECT_NE(warnings[0].find("Nowhere"), std::string::npos);
}

TEST_F(AudioTest, UnknownClipPlaysOneSecondWithOneWarning) {
    AudioSource& s = MakeSource("no_such_clip");
    s.Play();
    EXPECT_EQ(s.clipLength(), 1.0f);
    // The fallback length of 1 s is 60 frames: still playing after 59, over after one more.
    Frames(59);
    EXPECT_TRUE(s.isPlaying());
    Frames(1);
    EXPECT_FALSE(s.isPlaying());
    s.Play();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("no_such_clip"), std::string::npos);

    // A length set by code replaces the fallback for that clip name.
    audio().SetClipLength("no_such_clip", 0.25f);
    s.Play();
    EXPECT_EQ(s.clipLength(), 0.25f);
}

TEST_F(AudioTest, SourcesFromTemplateDataAndReportedState) {
    // isPlaying and PlayCount are run state, so the authored false and 9 must be ignored. The
    // count of 1 below comes from playOnAwake when the built object wakes.
    const Json node = Json::parse(R"({"name": "Music", "components": [{"type": "AudioSource",
        "clip": "song", "volume": 0.3, "pitch": 1.5, "loop": true, "playOnAwake": true,
        "mute": false, "outputGroup": "Music", "isPlaying": false, "PlayCount": 9}]})");
    GameObject& g = Prefab::Build(engine, *engine.scenes.activeScene(), nullptr, node, "t.json");
    auto* s = g.GetComponent<AudioSource>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->clip, "song");
    EXPECT_FLOAT_EQ(s->volume, 0.3f);
    EXPECT_FLOAT_EQ(s->pitch, 1.5f);
    EXPECT_TRUE(s->loop);
    EXPECT_EQ(s->outputGroup, "Music");
    EXPECT_TRUE(s->isPlaying()) << "authored state is ignored; play on awake is not";
    EXPECT_EQ(s->PlayCount(), 1);
    // 20 frames at pitch 1.5 are 20 * 1.5 / 60 = 0.5 s, the saved time expected below.
    Frames(20);
    const Json saved = Prefab::SaveComponent(*s, nullptr);
    EXPECT_EQ(saved["isPlaying"], true);
    EXPECT_NEAR(saved["time"].get<float>(), 0.5f, 1e-4f);
    EXPECT_EQ(saved["PlayCount"], 1);

    std::vector<AudioSource*> live = audio().Sources();
    EXPECT_EQ(live, std::vector<AudioSource*>{s});
    engine.Destroy(&g);
    // Destroy takes effect at the end of a frame, so the source leaves the list only after this
    // step.
    Frames(1);
    EXPECT_TRUE(audio().Sources().empty());
}

TEST_F(AudioTest, MalformedClipTableIsAContentError) {
    // The engine already exists when the table is rewritten, and MakeSource stands outside the
    // try, so the test relies on the table being read no earlier than the first Play. The clip
    // played is valid: one bad entry fails the whole table.
    std::ofstream(content / "audio/clips.json") << R"({"blip": 0.5, "broken": -1})";
    AudioSource& s = MakeSource("blip");
    try {
        s.Play();
        ADD_FAILURE() << "a negative length was accepted";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.file, "audio/clips.json");
        EXPECT_EQ(e.object, "broken");
    }
}

}  // namespace
