#include "Rampart.hpp"

namespace {

// The offline gold as a player meets it across runs of the game, each run's clock moved from
// the true time before its level starts. One open barrack pays 3 a hit, so a minute away is
// worth 3 gold.
class OfflineClockScenarioTest : public ScenarioTest {
  protected:
    void SetUp() override {
        ScenarioTest::SetUp();
        const RunResult first = Run("autoplay on\nadvance 40\nautoplay off\nquit\n");
        ASSERT_EQ(first.exitCode, 0) << first.err;
    }
    // A run that moves the clock by `seconds` before the level starts; the offer's label, or
    // "" when no window shows; the gold before and after a claim.
    struct Offer {
        std::string label;
        int64_t before = 0, after = 0;
    };
    Offer Start(long long seconds) {
        const RunResult r =
            Run("clock advance " + std::to_string(seconds) +
                "\nadvance 8\nget OfflineReward/Window/Panel/Claim/Reward\npref gold\n"
                "tap OfflineReward/Window/Panel/Claim\npref gold\nquit\n");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        Offer o;
        if (r.answers.size() < 6) return o;
        if (r.answers[2]["active"] == true) o.label = r.answers[2]["text"];
        o.before = std::stoll(r.answers[3]["value"].get<std::string>());
        o.after = std::stoll(r.answers[5]["value"].get<std::string>());
        return o;
    }
};

TEST_F(OfflineClockScenarioTest, TheClockMovesBetweenRuns) {
    struct Step {
        const char* what;
        long long seconds;
        const char* label;
        int64_t paid;
    };
    const Step steps[] = {
        {"10.5 minutes away", 630, "+31", 31},
        {"the same minutes are not paid again", 0, "", 0},
        {"the clock a day back pays nothing", -86400, "", 0},
        {"nor does setting it right again", 0, "", 0},
        {"90 minutes ahead pays the cap of 60", 5400, "+180", 180},
        {"back to the true time after that pays nothing", 0, "", 0},
        {"nor does moving ahead less than what was paid", 3000, "", 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const Offer o = Start(s.seconds);
        EXPECT_EQ(o.label, s.label);
        EXPECT_EQ(o.after - o.before, s.paid);
    }
}

}  // namespace
