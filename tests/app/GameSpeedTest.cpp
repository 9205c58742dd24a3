#include <gtest/gtest.h>

#include <filesystem>

#include "TestFolder.hpp"
#include "app/Autoplay.hpp"
#include "app/Driver.hpp"
#include "app/Options.hpp"
#include "foundation/Saves.hpp"

namespace {

struct Played {
    std::string hash;
    double gameTime = 0;
    int64_t displayFrames = 0;
};

// Level_0 with seed 1 played by the autoplay, a display frame at a time, at a stored speed.
Played Play(int speed) {
    const std::filesystem::path data = TestFolder("rr-speed");
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    app::Options options;
    options.headless = true;
    options.dataDir = data.string();
    options.contentDir = RR_TEST_CONTENT_DIR;
    options.seed = 1;
    Played out;
    {
        app::HeadlessSession session(options);
        engine::Engine& e = session.game.engine();
        {
            engine::Engine::Scope scope(e);
            if (speed != 1) game::Saves::Get().AddInt("game_speed", speed);
        }
        EXPECT_TRUE(session.game.Boot());
        auto& autoplay = e.Module<app::AutoplayModule>();
        autoplay.enabled = true;
        while (autoplay.Won().empty() && e.time.time < 900) {
            // The boot and the loading run at 1x; the battle at the stored speed.
            const bool battle = autoplay.InLevel();
            e.DisplayFrame(1.0f / 60);
            if (battle) ++out.displayFrames;
        }
        EXPECT_EQ(autoplay.Won().size(), 1u);
        if (!autoplay.Won().empty()) {
            out.hash = autoplay.Won()[0].hash;
            out.gameTime = autoplay.Won()[0].gameTime;
        }
    }
    std::filesystem::remove_all(data);
    return out;
}

// The speed runs more game frames in each display frame; the frames themselves keep their
// length, so the battle is the very same one.
TEST(GameSpeedTest, TwiceTheSpeedPlaysTheSameBattleInHalfTheDisplayFrames) {
    const Played normal = Play(1);
    const Played fast = Play(2);
    ASSERT_FALSE(normal.hash.empty());
    EXPECT_EQ(fast.hash, normal.hash);
    EXPECT_DOUBLE_EQ(fast.gameTime, normal.gameTime);
    EXPECT_NEAR(double(fast.displayFrames) / double(normal.displayFrames), 0.5, 0.01);
}

}  // namespace
