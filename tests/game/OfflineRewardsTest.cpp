#include <chrono>
#include <optional>

#include "MetaFixture.hpp"
#include "foundation/FormatDigits.hpp"
#include "meta/OfflineRewardsCanvas.hpp"
#include "services/HonestTime.hpp"

namespace {

using game::HonestTime;
using game::OfflineRewardsCanvas;
using std::chrono::seconds;

constexpr const char* kMoment = OfflineRewardsCanvas::TimeKey;

// The clock moves a player can make, walked in order over one store: the honest time they
// give and the seconds counted since the moment stored at the last quit.
TEST_F(GameFixture, HonestTimeWalksTheClockMoves) {
    const engine::WallTime t0 = *engine::ParseIso8601("2026-12-23T09:00:00Z");
    engine::WallTime wall = t0;
    double mono = 0;
    auto make = [&] {
        return std::make_unique<HonestTime>([&] { return wall; }, [&] { return mono; },
                                            engine->prefs());
    };
    auto time = make();
    enum Do { Read, Quit, Reboot, Garble };
    struct Step {
        const char* what;
        Do action;
        long long wallMove, monoMove;  // seconds, applied before the action
        long long now;                 // expected honest time, seconds after t0
        std::optional<long long> since;
    };
    constexpr long long day = 86400, year = 365 * day;
    const Step steps[] = {
        {"first reading", Read, 0, 0, 0, std::nullopt},
        {"quit", Quit, 0, 0, 0, 0},
        {"clock back a day, then a reboot", Reboot, -day, 0, 0, 0},
        {"ten minutes of play with the clock back", Read, 600, 600, 600, 600},
        {"quit", Quit, 0, 0, 600, 0},
        {"reboot, the clock still a day back", Reboot, 30, 0, 600, 0},
        {"the clock set right, 700 s after the start", Read, day + 70, 0, 700, 100},
        {"a reboot of an honest clock loses nothing", Reboot, 50, 0, 750, 150},
        {"clock a year ahead pays for a year", Read, year, 0, year + 750, year + 150},
        {"quit in the future", Quit, 0, 0, year + 750, 0},
        {"clock back to the truth and a reboot", Reboot, -year + 10, 0, year + 750, 0},
        {"time still runs while behind", Read, 5, 40, year + 790, 40},
        {"a stored moment that does not parse", Garble, 0, 0, year + 790, std::nullopt},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        wall += seconds(s.wallMove);
        mono += double(s.monoMove);
        if (s.action == Reboot) {
            mono = 0;  // the process's own clock starts again
            time = make();
        }
        if (s.action == Quit) time->Stamp(kMoment);
        if (s.action == Garble) game::Saves(engine->prefs()).AddString(kMoment, "23.12.2026 09:00");
        EXPECT_EQ((time->Now() - t0).count(), s.now);
        const auto since = time->SecondsSince(kMoment);
        ASSERT_EQ(since.has_value(), s.since.has_value());
        if (since) {
            EXPECT_EQ(*since, double(*s.since));
        }
    }
}

class OfflineRewardsTest : public MetaFixture {
  protected:
    // Two open barracks paying 3 and 5 per hit, and a closed one that must not count.
    void SetUp() override {
        MetaFixture::SetUp();
        Site(0, 3);
        Site(1, 5);
        Site(2, 100, false);
    }
    OfflineRewardsCanvas* Open() {
        auto* canvas =
            Screen<OfflineRewardsCanvas>("templates/OfflineReward", "OfflineReward",
                                         {{"type", "OfflineRewardsCanvas"},
                                          {"_barracks", {"Barrack_0", "Barrack_1", "Barrack_2"}},
                                          {"_maxMinOffline", 60}});
        Frames(2);
        return canvas;
    }
    void StoreMoment(long long secondsAgo) {
        saves().AddString(kMoment, engine::FormatIso8601(clock->Now() - seconds(secondsAgo)));
    }
    bool WindowShown() { return Shown("OfflineReward/Window"); }
};

TEST_F(OfflineRewardsTest, OffersTheOpenBarracksRewardPerMinuteUpToTheCap) {
    struct Case {
        const char* what;
        long long away;  // seconds; negative: the stored moment lies ahead of the clock
        int offer;       // 0: no window
        const char* time;
        float slider;
    };
    const Case cases[] = {
        {"10.5 minutes", 630, 84, "10 min ", 10.5f},
        {"90 minutes pays the 60 of the cap", 90 * 60, 480, "1 h ", 60},
        {"50 seconds", 50, 0, "", 0},
        {"a moment ahead of the clock (moved back after the quit)", -3600, 0, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreMoment(c.away);
        OfflineRewardsCanvas* canvas = Open();
        ASSERT_NE(canvas, nullptr);
        EXPECT_EQ(WindowShown(), c.offer != 0);
        EXPECT_EQ(canvas->RewardCount(), c.offer);
        if (c.offer) {
            EXPECT_EQ(TextOf("OfflineReward/Window/Panel/Claim/Reward"),
                      "+" + std::to_string(c.offer));
            EXPECT_EQ(TextOf("OfflineReward/Window/Panel/AdClaim/Reward"),
                      "+" + game::FormatDigits::Format(8 * c.offer));
            EXPECT_EQ(TextOf("OfflineReward/Window/Panel/Time"), c.time);
            EXPECT_EQ(TextOf("OfflineReward/Window/Panel/MaxTime"), "1 h ");
            EXPECT_FLOAT_EQ(engine->Find("OfflineReward/Window/Panel/Slider")
                                ->GetComponent<engine::Slider>()
                                ->value(),
                            c.slider);
        }
        DropScreen();
    }
}

TEST_F(OfflineRewardsTest, NothingIsOfferedWithoutAMomentOrWithAnUnreadableOne) {
    for (const char* stored : {"", "23.12.2026 08:00:00", "2026-12-23T08:00:00"}) {
        SCOPED_TRACE(stored);
        saves().AddString(kMoment, stored);
        Open();
        EXPECT_FALSE(WindowShown());
        DropScreen();
    }
}

// The gold and the new moment are in the file when the claim returns: a kill after it keeps
// the gold, and the next start offers nothing for the same minutes.
TEST_F(OfflineRewardsTest, AClaimIsStoredWithANewMomentAndIsNeverPaidTwice) {
    StoreMoment(630);
    gold->SetValue(10);
    OfflineRewardsCanvas* canvas = Open();
    ASSERT_TRUE(WindowShown());
    clock->Advance(seconds(20));  // the player looks at the window for a while
    Click("OfflineReward/Window/Panel/Claim");
    EXPECT_FALSE(WindowShown());
    EXPECT_EQ(gold->Value(), 94);
    auto disk = OnDisk();
    EXPECT_EQ(game::Saves(*disk).GetLong("gold"), 94);
    EXPECT_EQ(game::Saves(*disk).GetString(kMoment), engine::FormatIso8601(clock->Now()));
    Click("OfflineReward/Window/Panel/Claim");
    EXPECT_EQ(gold->Value(), 94) << "a second tap pays nothing";
    (void)canvas;

    Reboot();
    Site(0, 3);
    Site(1, 5);
    Site(2, 100, false);
    Open();
    EXPECT_FALSE(WindowShown()) << "the same minutes again";
    EXPECT_EQ(gold->Value(), 94);
}

// A phone kills a backgrounded app without a quit: pause and focus loss stamp the moment.
TEST_F(OfflineRewardsTest, PauseAndFocusLossStampTheMoment) {
    Open();
    for (int i = 0; i < 2; ++i) {
        saves().RemoveSave(kMoment);
        clock->Advance(seconds(100));
        if (i == 0)
            engine->SetPause(true);
        else
            engine->SetFocus(false);
        EXPECT_EQ(saves().GetString(kMoment), engine::FormatIso8601(clock->Now())) << i;
        engine->SetPause(false);
        engine->SetFocus(true);
    }
}

}  // namespace
