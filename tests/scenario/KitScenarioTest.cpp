/*
 * Damages the ad and analytics settings in a private copy of the content, one way per case, and
 * runs the real binary on that copy. The run must still reach the first level, answer an ad
 * request and log an error.
 */
#include "Rampart.hpp"

namespace {

// Ads and analytics settings that cannot be used leave the game playable.
TEST_F(ScenarioTest, BrokenKitSettingsStillStartTheGame) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> damage;
    };
    const Case cases[] = {
        {"missing", [](const auto& f) { std::filesystem::remove(f); }},
        {"not JSON", [](const auto& f) { std::ofstream(f) << "{ this is not json"; }},
        {"wrong type",
         [](const auto& f) {
             auto j = nlohmann::json::parse(std::ifstream(f));
             for (auto& [k, v] : j.items())
                 if (v.is_boolean()) {
                     // Swapping the first boolean for a string leaves valid JSON, so this case
                     // differs from the one above, where the text itself cannot be parsed.
                     v = "yes";
                     break;
                 }
             std::ofstream(f) << j.dump(1);
         }},
    };
    for (const auto& c : cases) {
        // CopyContent copies into this same folder without an overwrite option, so the copy of the
        // previous case has to go first.
        std::filesystem::remove_all(dir / "content");
        std::filesystem::remove_all(data());
        std::filesystem::create_directories(data());
        const auto content = CopyContent();
        c.damage(content / "Morvask/MKSettings.json");
        auto r = Run("advance 10\nscene\nad rewarded test\nquit\n",
                     "--content-dir '" + content.string() + "'");
        EXPECT_EQ(r.exitCode, 0) << c.name << "\n" << r.err;
        ASSERT_EQ(r.answers.size(), 4u) << c.name << "\n" << r.out;
        EXPECT_EQ(r.answers[1]["scene"], "Level_0") << c.name;
        EXPECT_EQ(r.answers[2]["ok"], true) << c.name << ": the ad caller still gets its answer";
        EXPECT_FALSE(r.ErrorLines().empty()) << c.name << ": the problem is logged";
    }
}

}  // namespace
