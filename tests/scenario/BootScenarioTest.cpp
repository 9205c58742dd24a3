/*
 * Starts the game on prepared stores, device languages and content folders, and checks which
 * scene, settings and errors come out. Tests about stored settings use two runs on the same data
 * folder: the first writes with setpref and quits, the second shows what a new start makes of it.
 * Tests that change level files work on a copy of the content and pass it with --content-dir. The
 * last test feeds the driver malformed commands instead.
 */
#include <regex>

#include "Rampart.hpp"

namespace {

TEST_F(ScenarioTest, FirstRunWithRussianDeviceWritesDefaultsAndLoadsLevelZero) {
    auto r = Run("advance 10\nscene\nprefs\nmixer\nquit\n", "--lang ru");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.answers.size(), 5u) << r.out;
    EXPECT_EQ(r.answers[1]["scene"], "Level_0");
    auto prefs = Prefs(r.answers[2]);
    EXPECT_EQ(prefs["Language"]["value"], "Russian");
    EXPECT_EQ(prefs["first_open_game"]["value"], "1");
    EXPECT_EQ(prefs["first_open_game"]["kind"], "string");
    EXPECT_EQ(prefs["sound_value"]["kind"], "float");
    EXPECT_EQ(prefs["sound_value"]["value"], "1");
    EXPECT_EQ(prefs["sfx_value"]["value"], "1");
    // Full volume, a stored 1, is 0 on the mixer's decibel scale: 20 × log10(1) = 0.
    for (const char* p : {"MusicParam", "UIParam", "UnitsParam", "VFXParam"})
        EXPECT_EQ(r.answers[3]["mixer"][p], 0.0) << p;
    EXPECT_TRUE(r.ErrorLines().empty()) << r.err;
}

// The device language only fills an empty setting: the second start is again on a Russian device,
// but finds English in the store and keeps it.
TEST_F(ScenarioTest, StoredEnglishStaysEnglishOnARussianDevice) {
    auto first = Run("setpref Language string English\nquit\n", "--lang ru");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    auto r = Run("advance 8\npref Language\nget Canvas/Description\nquit\n", "--lang ru");
    EXPECT_EQ(r.answers[1]["value"], "English");
}

TEST_F(ScenarioTest, StoredLevelLoadsItsSceneAndAMissingOneFallsBackWithOneError) {
    const auto content = CopyContent();
    // Level_2 is given Level_0's map, so the scene name checked below can only follow the stored
    // number, not the map's contents. Overwriting lets the copy succeed whether or not the content
    // already has a Level_2.
    std::filesystem::copy_file(content / "levels/Level_0.tmj", content / "levels/Level_2.tmj",
                               std::filesystem::copy_options::overwrite_existing);
    Run("setpref current_level int 2\nquit\n", "--content-dir '" + content.string() + "'");
    auto r = Run("advance 10\nscene\nquit\n", "--content-dir '" + content.string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.answers[1]["scene"], "Level_2");

    // No map is made for level 7. The start must then fall back to Level_0 and exit normally, with
    // the missing level named in its single error.
    Run("setpref current_level int 7\nquit\n", "--content-dir '" + content.string() + "'");
    auto missing = Run("advance 10\nscene\nquit\n", "--content-dir '" + content.string() + "'");
    ASSERT_EQ(missing.exitCode, 0) << missing.err;
    EXPECT_EQ(missing.answers[1]["scene"], "Level_0");
    const auto errors = missing.ErrorLines();
    ASSERT_EQ(errors.size(), 1u) << missing.err;
    EXPECT_NE(errors[0].find("Level_7"), std::string::npos) << errors[0];
}

TEST_F(ScenarioTest, DamagedStoreIsKeptAsideAndTheGameStartsWithDefaults) {
    std::ofstream(data() / "prefs.db") << "this is not a database at all, just some text";
    auto r = Run("advance 10\nscene\npref first_open_game\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.answers[1]["scene"], "Level_0");
    EXPECT_EQ(r.answers[2]["value"], "1");
    bool keptAside = false;
    // The kept file's name goes on after "prefs.db.broken-", so it is found by prefix. Reading its
    // text back proves that the damaged content itself was saved, not just an empty file of that
    // name.
    for (auto& f : std::filesystem::directory_iterator(data()))
        if (f.path().filename().string().rfind("prefs.db.broken-", 0) == 0) {
            std::ifstream in(f.path());
            std::string text((std::istreambuf_iterator<char>(in)), {});
            keptAside = text.find("not a database") != std::string::npos;
        }
    EXPECT_TRUE(keptAside);
    const auto errors = r.ErrorLines();
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find((data() / "prefs.db").string()), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("prefs.db.broken-"), std::string::npos) << errors[0];
}

// A map damaged in one field fails with one line naming file, object and field.
TEST_F(ScenarioTest, BrokenLevelFileFailsTheLoadWithOneErrorAndANonZeroExit) {
    using nlohmann::json;
    // The explicit json& return type matters: without it the lambda would return a copy, and the
    // damage would not reach the map. A name that is not found throws, so a renamed object stops
    // the test instead of leaving the map undamaged.
    auto object = [](json& map, const std::string& name) -> json& {
        for (auto& layer : map["layers"])
            for (auto& o : layer["objects"])
                if (o["name"] == name) return o;
        throw std::runtime_error("no object " + name);
    };
    auto property = [&](json& map, const std::string& o, const std::string& p) -> json& {
        for (auto& prop : object(map, o)["properties"])
            if (prop["name"] == p) return prop;
        throw std::runtime_error("no property " + p);
    };
    // The cases pair one edit of the map with the error text it must cause. They cover a value of
    // the wrong type, a missing coordinate, an unknown class, a reference to an absent object id
    // and a missing map-wide field. Where a component's own field is at fault, the expected name
    // may carry the component, as in "Castle.EnemyCastle".
    const std::vector<MapFault> cases = {
        {[&](json& m) { property(m, "Battle", "_analyticsLevelKey")["value"] = 17; },
         R"(levels/Level_0.tmj: object "Battle.BattleManager": field "_analyticsLevelKey")"},
        {[&](json& m) { object(m, "Castle").erase("x"); },
         R"(levels/Level_0.tmj: object "Castle": field "x": is missing)"},
        {[&](json& m) { object(m, "Castle")["class"] = "NoSuchThing"; },
         R"(levels/Level_0.tmj: object "Castle": field "class")"},
        {[&](json& m) {
             // Type and value change together, so the property is a consistent string and the
             // fault lies in _maxHeath not accepting one.
             auto& p = property(m, "Castle", "_maxHeath");
             p["type"] = "string";
             p["value"] = "lots";
         },
         R"(levels/Level_0.tmj: object "Castle.EnemyCastle": field "_maxHeath")"},
        {[&](json& m) { property(m, "Battle", "_enemyCastle")["value"] = 99; },
         R"(levels/Level_0.tmj: object "Battle": field "_enemyCastle": refers to object id 99)"},
        {[&](json& m) { m.erase("tileheight"); },
         R"(levels/Level_0.tmj: object "map": field "tileheight": is missing)"},
    };
    ExpectMapFaultsFailTheLoad(cases);
}

// A volume v becomes 20 × log10(v) decibels, so 0.5 gives about −6.0206. For 0 the logarithm would
// be minus infinity, and the mixer gets its floor of −80 instead.
TEST_F(ScenarioTest, SilentVolumeMapsToTheMixerFloorNotMinusInfinity) {
    Run("advance 8\nsetpref sound_value float 0\nsetpref sfx_value float 0.5\nquit\n");
    auto r = Run("advance 8\nmixer\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto& mixer = r.answers[1]["mixer"];
    EXPECT_EQ(mixer["MusicParam"], -80.0);
    EXPECT_NEAR(mixer["UIParam"].get<double>(), -6.0206, 1e-3);
    EXPECT_NEAR(mixer["VFXParam"].get<double>(), -6.0206, 1e-3);
}

// The four bad lines are an unknown command, a duration that is no number, an int that is no
// number and a path to no object. The script has no quit, so five lines give exactly five answers.
TEST_F(ScenarioTest, BadCommandsAnswerAnErrorAndTheSessionGoesOn) {
    auto r = Run("fly away\nadvance lots\nsetpref k int nine\nget No/Such/Thing\nscene\n");
    ASSERT_EQ(r.answers.size(), 5u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r.answers[i]["ok"], false) << r.answers[i];
        EXPECT_FALSE(r.answers[i]["error"].get<std::string>().empty());
    }
    // The scene is still Boot because the only advance was refused, so no game time has passed.
    EXPECT_EQ(r.answers[4]["scene"], "Boot");
}

}  // namespace
