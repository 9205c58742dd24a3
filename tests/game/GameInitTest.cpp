
/*
 * Boots a whole game on an emptied data folder and watches the Boot scene's caption and slider
 * frame by frame until another scene takes over. Each test makes the game's engine current with a
 * Scope, looks up the widgets once, then samples them after every game frame. The samples are
 * checked once the loop ends, except the slider's bounds, which are checked as they come. A cap on
 * the frame count ends the loop if Boot is never left.
 */
#include "GameFixture.hpp"
#include "TestFolder.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"

namespace {

class GameInitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dataDir = TestFolder("rr-init");
        std::filesystem::remove_all(dataDir);
        game::GameOptions o;
        o.contentDir = RR_TEST_CONTENT_DIR;
        o.dataDir = dataDir;
        o.language = "en";
        game = std::make_unique<game::Game>(o);
        ASSERT_TRUE(game->Boot());
    }
    void TearDown() override {
        game.reset();
        std::filesystem::remove_all(dataDir);
    }
    std::filesystem::path dataDir;
    std::unique_ptr<game::Game> game;
};

TEST_F(GameInitTest, CaptionCyclesDotsEveryPointThreeSecondsWithRoundedUpPercent) {
    engine::Engine& e = game->engine();
    engine::Engine::Scope scope(e);
    auto* text = e.Find("Canvas/Description")->GetComponent<engine::Text>();
    auto* bar = e.Find("Canvas/Slider")->GetComponent<engine::Slider>();
    struct Change {
        int64_t frame;
        std::string text;
        float bar;
    };
    std::vector<Change> changes;
    while (e.scenes.activeScene()->name() == "Boot" && e.time.frameCount < 2000) {
        game->Frame();
        // The switch can happen inside Frame. The widgets were looked up in the Boot scene, so
        // they are not read once another scene is active.
        if (e.scenes.activeScene()->name() != "Boot") break;
        // Repeated captions are skipped, so entry i is the i-th distinct caption and its frame is
        // the one where it first showed.
        if (changes.empty() || text->text != changes.back().text)
            changes.push_back({e.time.frameCount, text->text, bar->value()});
    }
    ASSERT_GE(changes.size(), 8u);
    // "Loading", zero to three dots, a space, digits and "%".
    auto parse = [](const std::string& t, size_t& dots, int& percent) {
        if (t.rfind("Loading", 0) != 0 || t.empty() || t.back() != '%') return false;
        size_t i = 7;
        while (i < t.size() && t[i] == '.') ++i;
        dots = i - 7;
        if (dots > 3 || i >= t.size() || t[i] != ' ') return false;
        // For "Loading.. 42%" the size is 13 and i is 9, so this takes 13 - 9 - 2 = 2 characters
        // from index 10: "42".
        const std::string digits = t.substr(i + 1, t.size() - i - 2);
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        percent = std::stoi(digits);
        return true;
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        size_t dots = 0;
        int percent = 0;
        ASSERT_TRUE(parse(changes[i].text, dots, percent)) << changes[i].text;
        EXPECT_EQ(dots, i % 4) << "dots cycle 0, 1, 2, 3: " << changes[i].text;
        // 18 frames are 0.3 s at 60 frames a second. The first caption has no predecessor to
        // measure from.
        if (i > 0) {
            EXPECT_EQ(changes[i].frame - changes[i - 1].frame, 18) << changes[i].text;
        }
        // Rounded up, so a bar at 0.421 reads 43%.
        EXPECT_EQ(percent, int(std::ceil(changes[i].bar * 100))) << changes[i].text;
    }
}

TEST_F(GameInitTest, BarStaysWithinOneAndTheLevelWaitsForIt) {
    engine::Engine& e = game->engine();
    engine::Engine::Scope scope(e);
    auto* bar = e.Find("Canvas/Slider")->GetComponent<engine::Slider>();
    // The leading 0 gives the first sample a predecessor to compare with.
    std::vector<float> values{0};
    while (e.scenes.activeScene()->name() == "Boot" && e.time.frameCount < 3000) {
        game->Frame();
        if (e.scenes.activeScene()->name() != "Boot") break;
        values.push_back(bar->value());
        ASSERT_LE(values.back(), 1.0f);
        ASSERT_GE(values.back(), values[values.size() - 2]) << "the bar only rises";
    }
    EXPECT_EQ(e.scenes.activeScene()->name(), "Level_0");
    // Two real samples besides the leading 0, so that both checks below look at values the bar
    // had.
    ASSERT_GE(values.size(), 3u);
    EXPECT_GE(values.back(), 0.999f) << "activation only once the bar reached 0.999";
    EXPECT_LT(values[values.size() - 2], 0.999f) << "and in the frame after it did";
}

}  // namespace
