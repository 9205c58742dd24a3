/*
 * Checks music fades and melee sounds in the audio manager, and the sums of bonus percentages in
 * the ability manager. The audio scene is built from JSON, and the tests then run a set number of
 * frames and read volume, pitch and play counts straight from the sources. Bonuses go in as a list
 * and come back as totals by kind, while the global reward arrives through an event and is also
 * kept in Saves.
 */
#include "GameFixture.hpp"
#include "battle/BattleComponents.hpp"
#include "engine/Event.hpp"
#include "engine/Prefab.hpp"
#include "engine/audio/AudioSource.hpp"
#include "equipment/AbilitieManager.hpp"
#include "foundation/AudioManager.hpp"
#include "foundation/Saves.hpp"

using namespace game;

namespace {

class AudioManagerTest : public GameFixture {
  protected:
    AudioManager* Make(const std::string& name = "Audio") {
        engine::Json children = engine::Json::array();
        // Names that begin with Track become inactive objects with playOnAwake set, so the manager
        // has to activate one to be heard. The Hit objects are active but stay silent until they
        // are played.
        for (const char* n : {"Track0", "Track1", "Hit0", "Hit1", "Hit2"})
            children.push_back({{"name", n},
                                {"active", std::string(n).rfind("Track", 0) != 0},
                                {"components",
                                 {{{"type", "AudioSource"},
                                   {"clip", "unit_melee_attack_0"},
                                   {"playOnAwake", std::string(n).rfind("Track", 0) == 0},
                                   {"loop", true}}}}});
        // The paths carry the root's own name, so a manager built as Audio2 points to
        // Audio2/Track0 and not to the tracks of the first one.
        engine::Json node = {
            {"name", name},
            {"components",
             {{{"type", "AudioManager"},
               {"_backgroundMusics", {name + "/Track0", name + "/Track1"}},
               {"_meleeAttack", {name + "/Hit0", name + "/Hit1", name + "/Hit2"}}}}},
            {"children", children}};
        auto& go =
            engine::Prefab::Build(*engine, *engine->scenes.activeScene(), nullptr, node, "test");
        return go.GetComponent<AudioManager>();
    }
    engine::AudioSource* Source(const std::string& path) {
        return engine->Find(path)->GetComponent<engine::AudioSource>();
    }
};

TEST_F(AudioManagerTest, LevelTrackRisesOverTwoHundredFramesAndFallsToAFifth) {
    // The level is saved before the manager is built because it picks the track: 1 gives Track1,
    // while the next test saves no level and gets Track0.
    Saves::Get().AddInt("current_level", 1);
    auto* audio = Make();
    Frames(1);
    EXPECT_FALSE(engine->Find("Audio/Track0")->activeSelf());
    auto* track = Source("Audio/Track1");
    EXPECT_TRUE(track->gameObject().activeSelf());
    EXPECT_EQ(audio->CurrentBackgroundMusic(), track);
    Frames(148);
    // After 1 + 148 frames of a 200-frame rise the volume is about 149 / 200 = 0.745, and the
    // tolerance allows roughly two steps of 0.005.
    EXPECT_NEAR(track->volume, 0.75f, 0.011f);
    Frames(60);
    EXPECT_NEAR(track->volume, 1.0f, 1e-3);
    EXPECT_FALSE(audio->IsFading());
    audio->DisableBackgroundMusic();
    // Falling from 1.0 to 0.2 at 0.005 a frame takes 160 frames, so 170 leaves a little slack.
    Frames(170);
    EXPECT_NEAR(track->volume, 0.2f, 1e-3);
    EXPECT_TRUE(track->isPlaying()) << "it keeps playing, quietly";
}

// A fade-down started while the fade-in still runs takes over; the two never hold each other.
TEST_F(AudioManagerTest, NewFadeStopsTheRunningOne) {
    auto* audio = Make();
    // The rise is only about a quarter done here, so the fade-down starts while it is still
    // running.
    Frames(50);
    audio->DisableBackgroundMusic();
    Frames(400);
    EXPECT_NEAR(Source("Audio/Track0")->volume, 0.2f, 1e-3);
    EXPECT_FALSE(audio->IsFading());
}

TEST_F(AudioManagerTest, SecondManagerLeavesTheFirstInCharge) {
    auto* first = Make("Audio");
    auto* second = Make("Audio2");
    // The handle is taken while the second manager is alive, because the raw pointer must not be
    // used once the manager is gone.
    engine::Handle<AudioManager> h(second);
    Frames(2);
    EXPECT_EQ(AudioManager::Get(), first);
    EXPECT_FALSE(h);
}

TEST_F(AudioManagerTest, MeleeBlowPicksAVariantWithAPitch) {
    auto* audio = Make();
    Frames(1);
    // If the variants are equally likely, the chance that thirty blows miss one of the three is
    // about 3 × (2/3)^30, or 0.0016%.
    for (int i = 0; i < 30; ++i) audio->PlayMeleeAttack();
    int total = 0, used = 0;
    for (const char* n : {"Audio/Hit0", "Audio/Hit1", "Audio/Hit2"}) {
        auto* s = Source(n);
        total += s->PlayCount();
        used += s->PlayCount() > 0;
        if (s->PlayCount()) {
            EXPECT_GE(s->pitch, 0.9f);
            EXPECT_LE(s->pitch, 1.1f);
        }
    }
    EXPECT_EQ(total, 30);
    EXPECT_EQ(used, 3);
}

class AbilitieManagerTest : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        manager = engine->CreateObject("Abilities").AddComponent<AbilitieManager>();
    }
    // The first number selects the kind of bonus; the two texts play no part in the sums and stay
    // empty.
    static Abilities Bonus(int id, float precent) { return {{id, "", ""}, precent}; }
    AbilitieManager* manager = nullptr;
};

TEST_F(AbilitieManagerTest, SumsByKindAndResets) {
    EXPECT_EQ(AbilitieManager::Get(), manager);
    manager->AddAbilities({Bonus(0, 3), Bonus(2, 4), Bonus(2, 6), Bonus(6, 25), Bonus(9, 50)});
    EXPECT_FLOAT_EQ(manager->GetCritChancePrecent(), 3);
    // Kind 2 appears twice in the list, and 4 + 6 gives 10.
    EXPECT_FLOAT_EQ(manager->GetDamagePrecent(), 10);
    EXPECT_FLOAT_EQ(manager->GetTimeSpawnPrecent(), 25);
    EXPECT_FLOAT_EQ(manager->GetHealthPrecent(), 0);
    EXPECT_FLOAT_EQ(manager->GetSuperUnitPrecent(), 0) << "kind 9 adds to nothing";
    // A new list replaces the old totals and does not add to them, so an empty one brings them
    // back to 0.
    manager->AddAbilities({});
    EXPECT_FLOAT_EQ(manager->GetDamagePrecent(), 0);
    EXPECT_FLOAT_EQ(manager->GetCritChancePrecent(), 0);
    EXPECT_FLOAT_EQ(AbilitieManager::GetPrecent(10, 20), 2);
}

TEST_F(AbilitieManagerTest, GlobalRewardIsStoredAndHeardFromTheScreen) {
    engine::Event<float> globalRewardUpdated;
    manager->ListenTo(globalRewardUpdated);
    globalRewardUpdated.Raise(4.5f);
    EXPECT_FLOAT_EQ(manager->GetGlobalRewardPrecent(), 4.5f);
    EXPECT_FLOAT_EQ(Saves::Get().GetFloat("abilitie_global_reward"), 4.5f);
    manager->AddAbilities({Bonus(1, 2)});
    EXPECT_FLOAT_EQ(manager->GetGlobalRewardPrecent(), 4.5f) << "bonus kinds leave it alone";
    engine->Destroy(&manager->gameObject());
    // Destruction is completed by the frame, and the manager's subscription to the event ends with
    // it.
    Frames(1);
    globalRewardUpdated.Raise(9);  // nobody listens any more
    EXPECT_EQ(globalRewardUpdated.Count(), 0u);
}

}  // namespace
