#include "Rampart.hpp"

namespace {

// The daily calendar as a player meets it across runs of the game, each run's clock moved from
// the true time (where every run's clock starts) before the level starts. The shipped cycle is
// seven days; day k opens k days into it; the gem days are 1, 2, 4 and 6 (20, 30, 50 and 80 gems).
class DailyClockScenarioTest : public ScenarioTest {
  protected:
    void SetUp() override {
        ScenarioTest::SetUp();
        MarkNewEquipmentSeen();
        MarkTutorialDone();
    }
    static std::string Day(int d) {
        return "DailyReward/Window/Panel/Days/Day" + std::to_string(d);
    }
    static int64_t Gems(const nlohmann::json& pref) {
        return pref.value("exists", false) ? std::stoll(pref["value"].get<std::string>()) : 0;
    }
    // A run that moves the clock by `seconds`, opens the calendar, reads each day (C claimed,
    // O open, L locked) and taps the claim of every gem day; the gems it paid.
    struct Seen {
        std::string states;
        bool dot = false;
        int64_t paid = 0;
    };
    Seen Start(long long seconds, const std::string& before = "") {
        std::string script =
            before + "clock advance " + std::to_string(seconds) +
            "\nadvance 8\nget TopButtons/DailyRewards/Alert\ntap TopButtons/DailyRewards\n"
            "advance 1\npref gem\n";
        for (int d = 1; d <= 7; ++d) script += "get " + Day(d) + "\n";
        for (int d : {1, 2, 4, 6}) script += "tap " + Day(d) + "/Claim\n";
        script += "pref gem\nquit\n";
        const RunResult r = Run(script);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        Seen s;
        const size_t first = before.empty() ? 0 : 1;
        if (r.answers.size() < first + 19) return s;
        s.dot = r.answers[first + 2]["active"] == true;
        for (int d = 0; d < 7; ++d) {
            const nlohmann::json& components = r.answers[first + 6 + size_t(d)]["components"];
            for (const auto& [type, fields] : components.items())
                if (fields.contains("_isGet"))
                    s.states += fields["_isGet"] == true    ? 'C'
                                : fields["_isOpen"] == true ? 'O'
                                                            : 'L';
        }
        s.paid = Gems(r.answers[first + 17]) - Gems(r.answers[first + 5]);
        return s;
    }
};

TEST_F(DailyClockScenarioTest, TheClockMovesBetweenRuns) {
    constexpr long long day = 86400;
    struct Step {
        const char* what;
        long long seconds;
        const char* states;  // before the claims of the run
        int64_t paid;
        const char* before = "";
    };
    const Step steps[] = {
        {"the first start: day 1 open, with the dot", 0, "OLLLLLL", 20},
        {"the clock three days back pays nothing and locks nothing", -3 * day, "CLLLLLL", 0},
        {"a day ahead, day 2 opens", day, "COLLLLL", 30},
        {"two days ahead, the chest day opens", 2 * day, "CCOLLLL", 0},
        {"at the true time again, it stays open", 0, "CCOLLLL", 0},
        {"a year ahead: one new cycle, day 1 once", 365 * day, "OLLLLLL", 20},
        {"at the true time again: nothing more", 0, "CLLLLLL", 0},
        {"an end that does not parse is a new cycle", 0, "OLLLLLL", 20,
         "setpref daily_reward_end string 31.12.2026\n"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const Seen seen = Start(s.seconds, s.before);
        EXPECT_EQ(seen.states, s.states);
        EXPECT_EQ(seen.dot, std::string(s.states).find('O') != std::string::npos);
        EXPECT_EQ(seen.paid, s.paid);
    }
}

// The countdown of the next day follows the clock within one run.
TEST_F(DailyClockScenarioTest, TheNextDaysCountdownFollowsTheClock) {
    const RunResult r = Run("advance 8\ntap TopButtons/DailyRewards\nadvance 1\nget " + Day(2) +
                            "/Timer/Time\nclock advance 3600\nadvance 2\nget " + Day(2) +
                            "/Timer/Time\nclock advance 82800\nadvance 2\nget " + Day(2) +
                            "/Claim\nget " + Day(3) + "/Timer/Time\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.answers.size(), 12u) << r.out;
    EXPECT_EQ(r.answers[3]["text"], "1 d ");
    EXPECT_EQ(r.answers[6]["text"], "23 h ");
    EXPECT_EQ(r.answers[9]["active"], true) << "day 2 opened a day in";
    EXPECT_EQ(r.answers[10]["text"], "1 d ");
}

}  // namespace
