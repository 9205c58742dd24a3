#include <regex>

#include "Rampart.hpp"

namespace {

// Content that the battle reads after the level has loaded (templates made during the fight,
// the sound tables) is checked when the level loads: a damaged file stops autoplay with one error
// line naming it, and a non-zero exit, never an abort mid-frame or a level won without a fight.
class ContentFaultScenarioTest : public ScenarioTest {
  protected:
    struct Fault {
        const char* file;     // under content/
        const char* pattern;  // replaced once in that file's text
        const char* replacement;
        const char* expected;  // in the one error line
    };
    void ExpectAutoplayStops(const Fault& f) {
        SCOPED_TRACE(f.expected);
        std::filesystem::remove_all(dir / "content");
        std::filesystem::remove_all(data());
        std::filesystem::create_directories(data());
        const auto content = CopyContent();
        const auto path = content / f.file;
        std::stringstream text;
        text << std::ifstream(path).rdbuf();
        const std::string damaged =
            std::regex_replace(text.str(), std::regex(f.pattern), f.replacement,
                               std::regex_constants::format_first_only);
        ASSERT_NE(damaged, text.str()) << "the pattern matched nothing";
        std::ofstream(path) << damaged;
        const RunResult r =
            Run("", "--autoplay --levels 1 --content-dir '" + content.string() + "'");
        EXPECT_GT(r.exitCode, 0) << r.err;  // -1 would be a signal
        EXPECT_EQ(r.out.find("\"won\":true"), std::string::npos) << r.out;
        const auto errors = r.ErrorLines();
        ASSERT_EQ(errors.size(), 1u) << r.err;
        EXPECT_NE(errors[0].find(f.expected), std::string::npos) << errors[0];
    }
};

TEST_F(ContentFaultScenarioTest, DamagedContentStopsAutoplayAtLoadWithOneError) {
    const Fault faults[] = {
        // The warrior template is first made by a barrack, seconds into the battle.
        {"templates/MeleeUnit.json", R"("_maxHeath": *100)", R"("_maxHeath": 1e400)",
         "templates/MeleeUnit.json: not valid JSON"},
        {"templates/MeleeUnit.json", R"("_maxHeath": *100)", R"("_maxHeath": 0)",
         R"(templates/MeleeUnit.json: object "MeleeUnit.MeleeUnit": field "_maxHeath")"},
        // A tower's arrow, made at its first shot.
        {"templates/Arrow.json", R"("speed": *10)", R"("speed": 0)",
         R"(templates/Arrow.json: object "Arrow.Arrow": field "speed")"},
        // The enemies' own template, pooled by the castle.
        {"templates/MeleeEnemie.json", R"("_damage": *4)", R"("_damage": -4)",
         R"(templates/MeleeEnemie.json: object "MeleeEnemie.AttackEnemie": field "_damage")"},
        // Clip lengths are read by the first sound.
        {"audio/clips.json", R"("unit_spawn": *0.5)", R"("unit_spawn": "half")",
         R"(audio/clips.json: object "unit_spawn")"},
        {"audio/Mixer.json", R"("groups")", R"("group")", R"(audio/Mixer.json: field "group")"},
    };
    for (const Fault& f : faults) ExpectAutoplayStops(f);
}

}  // namespace
