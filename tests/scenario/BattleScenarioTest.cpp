#include <functional>

#include "Rampart.hpp"

namespace {

using nlohmann::json;

class BattleScenarioTest : public ScenarioTest {
  protected:
    // `rampart --headless --autoplay --levels 1` on a data folder that has never seen the game.
    RunResult AutoplayFresh(int seed) {
        std::filesystem::remove_all(data());
        std::filesystem::create_directories(data());
        return Run("", "--autoplay --levels 1 --seed " + std::to_string(seed));
    }
    // A stored whole number, 0 when the key is absent.
    static int IntPref(std::map<std::string, json>& prefs, const std::string& key) {
        auto it = prefs.find(key);
        return it == prefs.end() ? 0 : std::stoi(it->second["value"].get<std::string>());
    }
    static const json* Summary(const RunResult& r) {
        for (const auto& a : r.answers)
            if (a.contains("summary")) return &a["summary"];
        return nullptr;
    }
};

TEST_F(BattleScenarioTest, AutoplayWinsLevelZeroAndTheSameSeedPlaysTheSameBattle) {
    const RunResult first = AutoplayFresh(7);
    const RunResult second = AutoplayFresh(7);
    const RunResult other = AutoplayFresh(8);
    for (const RunResult* r : {&first, &second, &other}) {
        ASSERT_EQ(r->exitCode, 0) << r->err;
        const json* s = Summary(*r);
        ASSERT_NE(s, nullptr) << r->out;
        EXPECT_EQ((*s)["level"], "Level_0");
        EXPECT_EQ((*s)["won"], true);
        EXPECT_GT((*s)["gameTime"].get<double>(), 0);
        EXPECT_GT((*s)["goldEarned"].get<int64_t>(), 0);
        EXPECT_GT((*s)["warriorsSummoned"].get<int>(), 0);
        EXPECT_GT((*s)["enemiesKilled"].get<int>(), 0);
        // The ad chest's revenue goes through the attribution table, whose look-up logs at
        // error level by design; nothing else may.
        for (const std::string& line : r->ErrorLines())
            EXPECT_EQ(line.rfind("[Error] GetAdImpressionByCurrencyValue ", 0), 0u) << line;
    }
    EXPECT_EQ(*Summary(first), *Summary(second));
    EXPECT_NE(*Summary(first), *Summary(other)) << "the seed reaches the battle";
}

// The battle's state at the win of Level_0 with seed 1, as a fingerprint. It moves whenever the
// battle plays differently: a change that means to alter the battle updates it and says why.
TEST_F(BattleScenarioTest, GoldenStateHashOfLevelZeroWithSeedOne) {
    const std::string kGolden = "6d58dfbb6534b763";
    const RunResult r = AutoplayFresh(1);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json* s = Summary(r);
    ASSERT_NE(s, nullptr) << r.out;
    EXPECT_EQ((*s)["hash"], kGolden)
        << "the battle of Level_0 with seed 1 played differently: " << r.out;
}

// The driver reports the same fingerprint a bot can compare between runs.
TEST_F(BattleScenarioTest, DriverHashIsTheSameForTheSameScriptAndMovesWithTheBattle) {
    const std::string script = "hash\nautoplay on\nadvance 30\nhash\nadvance 1\nhash\nquit\n";
    const RunResult first = Run(script);
    std::filesystem::remove_all(data());
    std::filesystem::create_directories(data());
    const RunResult second = Run(script);
    for (const RunResult* r : {&first, &second}) {
        ASSERT_EQ(r->exitCode, 0) << r->err;
        ASSERT_EQ(r->answers.size(), 7u) << r->out;
    }
    for (size_t i : {0u, 3u, 5u}) {
        const std::string h = first.answers[i]["hash"];
        EXPECT_EQ(h.size(), 16u);
        EXPECT_EQ(h.find_first_not_of("0123456789abcdef"), std::string::npos) << h;
        EXPECT_EQ(first.answers[i], second.answers[i]);
    }
    EXPECT_NE(first.answers[3]["hash"], first.answers[5]["hash"]) << "a second of battle moves it";
}

// A purchase the commander has not built when the game quits is built after the next start, and
// nothing is charged twice.
TEST_F(BattleScenarioTest, ABuildingPaidButNotBuiltIsBuiltAfterARestart) {
    // Enough for the three cheapest sites (0, 60 and 100), not for the fourth (150).
    MarkNewEquipmentSeen();
    auto bought =
        Run("setpref gold string 200\nadvance 10\nscene\n"
            "tap Barrack_1\nadvance 0.3\ntap Canvas/OpenBarrackPanel/Body/Buy\n"
            "tap Barrack_2\nadvance 0.3\ntap Canvas/OpenBarrackPanel/Body/Buy\n"
            "tap Tower_1\nadvance 0.3\ntap Canvas/OpenTowerPanel/Body/Buy\n"
            "prefs\nquit\n");
    ASSERT_EQ(bought.exitCode, 0) << bought.err;
    ASSERT_EQ(bought.answers.size(), 14u) << bought.out;
    ASSERT_EQ(bought.answers[2]["scene"], "Level_0");
    for (size_t buy : {5u, 8u, 11u})
        ASSERT_NE(bought.answers[buy]["reached"].get<std::string>().find("/Body/Buy"),
                  std::string::npos)
            << bought.answers[buy];
    auto prefs = Prefs(bought.answers[12]);
    EXPECT_EQ(prefs["gold"]["value"], "40");
    const std::vector<std::string> sites = {"barrack_0", "barrack_1", "tower_0"};
    for (const auto& site : sites) {
        EXPECT_GT(IntPref(prefs, site + "_order"), 0) << site << " is owed";
        EXPECT_EQ(IntPref(prefs, site + "_open"), 0) << site << " is not built yet";
    }

    auto restarted = Run("advance 10\nscene\npref gold\nadvance 40\nprefs\nquit\n");
    ASSERT_EQ(restarted.exitCode, 0) << restarted.err;
    ASSERT_EQ(restarted.answers.size(), 6u) << restarted.out;
    ASSERT_EQ(restarted.answers[1]["scene"], "Level_0");
    EXPECT_EQ(restarted.answers[2]["value"], "40") << "nothing is charged again";
    prefs = Prefs(restarted.answers[4]);
    for (const auto& site : sites) {
        EXPECT_EQ(IntPref(prefs, site + "_open"), 1) << site;
        EXPECT_EQ(IntPref(prefs, site + "_order"), 0) << site;
    }
    EXPECT_EQ(IntPref(prefs, "barrack_2_open"), 0) << "never bought";
    EXPECT_EQ(IntPref(prefs, "barrack_2_order"), 0);
    EXPECT_TRUE(restarted.ErrorLines().empty()) << restarted.err;
}

// The level faults the battle cares about stop the game with one error line that names the file,
// the object and the field.
TEST_F(BattleScenarioTest, BattleMapFaultsFailTheLoadWithOneError) {
    auto object = [](json& map, const std::string& name) -> json& {
        for (auto& layer : map["layers"])
            for (auto& o : layer["objects"])
                if (o["name"] == name) return o;
        throw std::runtime_error("no object " + name);
    };
    auto eraseProperty = [](json& o, const std::string& name) {
        auto& props = o["properties"];
        for (size_t i = 0; i < props.size(); ++i)
            if (props[i]["name"] == name) return props.erase(i);
        throw std::runtime_error("no property " + name);
    };
    auto setProperty = [](json& o, const std::string& name, const json& value) {
        for (auto& p : o["properties"])
            if (p["name"] == name) return void(p["value"] = value);
        throw std::runtime_error("no property " + name);
    };
    const std::vector<MapFault> cases = {
        {[&](json& m) { eraseProperty(object(m, "Barrack_3"), "_priceOpen"); },
         R"(levels/Level_0.tmj: object "Barrack_3.Barrack": field "_priceOpen")"},
        {[&](json& m) { setProperty(object(m, "Tower_2"), "_maxLevels", "[]"); },
         R"(levels/Level_0.tmj: object "Tower_2.Tower": field "_maxLevels")"},
        // Above the castle, beyond the walkable field.
        {[&](json& m) { object(m, "Post_1")["y"] = -200; },
         R"(levels/Level_0.tmj: object "Post_1": field "position")"},
    };
    ExpectMapFaultsFailTheLoad(cases);
}

// A level whose shared templates lack a piece every level needs fails its load at once, with one
// error that names the piece, in script mode and in autoplay alike.
TEST_F(BattleScenarioTest, ALevelWithoutARequiredPieceFailsTheLoadNamingIt) {
    // Drops every component of `type` from a template, wherever it stands.
    std::function<void(json&, const std::string&)> drop = [&](json& node, const std::string& type) {
        if (node.contains("components")) {
            auto& comps = node["components"];
            for (size_t i = comps.size(); i-- > 0;)
                if (comps[i]["type"] == type) comps.erase(i);
        }
        if (node.contains("children"))
            for (auto& child : node["children"]) drop(child, type);
    };
    auto edit = [](const std::filesystem::path& file, const std::function<void(json&)>& change) {
        json j = json::parse(std::ifstream(file));
        change(j);
        std::ofstream(file) << j.dump(1);
    };
    struct Case {
        std::string type;
        std::function<void(const std::filesystem::path& content)> damage;
    };
    std::vector<Case> cases = {{"GoldCurrency",
                                [&](const std::filesystem::path& content) {
                                    edit(content / "templates/LevelCommon.json",
                                         [&](json& t) { drop(t, "GoldCurrency"); });
                                }},
                               {"LevelContext",
                                [&](const std::filesystem::path& content) {
                                    edit(content / "templates/LevelCommon.json",
                                         [&](json& t) { drop(t, "LevelContext"); });
                                }},
                               // The map's battle object, which holds the battle manager.
                               {"BattleManager", [&](const std::filesystem::path& content) {
                                    edit(content / "levels/Level_0.tmj", [](json& map) {
                                        for (auto& layer : map["layers"]) {
                                            auto& objects = layer["objects"];
                                            for (size_t i = objects.size(); i-- > 0;)
                                                if (objects[i]["name"] == "Battle")
                                                    objects.erase(i);
                                        }
                                    });
                                }}};
    const Case catalogue = {"RarityEquipment", [&](const std::filesystem::path& content) {
                                edit(content / "equipment/Catalogue.json", [](json& c) {
                                    c["entries"][0]["RarityEquipment"] = "mythic";
                                });
                            }};
    cases.push_back(catalogue);
    for (const Case& c : cases) {
        std::filesystem::remove_all(dir / "content");
        const auto content = CopyContent();
        c.damage(content);
        const std::string contentArg = "--content-dir '" + content.string() + "'";
        for (const std::string& mode : {std::string(), std::string("--autoplay --levels 1")}) {
            std::filesystem::remove_all(data());
            std::filesystem::create_directories(data());
            const RunResult r = Run("advance 10\nscene\n", contentArg + " " + mode);
            EXPECT_NE(r.exitCode, 0) << c.type << " " << mode;
            const auto errors = r.ErrorLines();
            ASSERT_EQ(errors.size(), 1u) << c.type << " " << mode << "\n" << r.err;
            EXPECT_NE(errors[0].find("Level_0"), std::string::npos) << errors[0];
            EXPECT_NE(errors[0].find("\"" + c.type + "\""), std::string::npos) << errors[0];
        }
    }
}

}  // namespace

namespace {

// A bot learns what its tap reached: the site it opened, or nothing at all.
TEST_F(ScenarioTest, TapAnswersWhatItReached) {
    // The new-equipment panel of a first start is closed first; a guard post catches no tap
    // (the resting spots lie under the bottom bar).
    const RunResult r =
        Run("advance 10\ntap Canvas/OpenEquipmentPanel/Panel/Window/Close\ntap Barrack_1\n"
            "tap Post_1\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.answers.size(), 5u) << r.out;
    EXPECT_EQ(r.answers[1]["reached"], "Level/Canvas/OpenEquipmentPanel/Panel/Window/Close");
    EXPECT_EQ(r.answers[2]["ok"], true);
    EXPECT_EQ(r.answers[2]["reached"], "Barrack_1");
    EXPECT_EQ(r.answers[3]["ok"], true);
    EXPECT_TRUE(r.answers[3]["reached"].is_null()) << r.answers[3];
}

}  // namespace

namespace {

// A finger drag down the field pulls the camera up the battlefield, headless as in the window,
// and it stays there once the finger lifts.
TEST_F(ScenarioTest, HeadlessDragMovesTheCameraAsAMouseDragDoes) {
    MarkTutorialDone();
    const RunResult r =
        Run("advance 10\ntap Canvas/OpenEquipmentPanel/Panel/Window/Close\nget Camera Rig\n"
            "drag 270 800 270 300 0.5\nget Camera Rig\nadvance 1\nget Camera Rig\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.answers.size(), 8u) << r.out;
    const double before = r.answers[2]["position"][1];
    const double after = r.answers[4]["position"][1];
    EXPECT_GT(after, before + 1) << r.out;
    EXPECT_EQ(r.answers[6]["position"][1], after) << "inside its limits it stays";
}

}  // namespace

namespace {

// The win panel's title comes from the text table, in the player's language.
TEST_F(ScenarioTest, TheWinPanelSpeaksThePlayersLanguage) {
    for (const auto& [lang, title] :
         std::vector<std::pair<std::string, std::string>>{{"en", "Victory!"}, {"ru", "Победа!"}}) {
        std::filesystem::remove_all(data());
        std::filesystem::create_directories(data());
        const RunResult r =
            // Off before the win, so the autoplay does not take the chest and move on.
            Run("autoplay on\nadvance 240\nautoplay off\nadvance 120\nget Canvas/WinPanel/Title\n"
                "quit\n",
                "--lang " + lang);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        ASSERT_EQ(r.answers.size(), 6u) << r.out;
        EXPECT_EQ(r.answers[4]["active"], true) << lang;
        EXPECT_EQ(r.answers[4]["text"], title) << lang;
    }
}

}  // namespace
