#include <signal.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "ForkedChild.hpp"
#include "LevelFixture.hpp"
#include "PrefsOnDisk.hpp"
#include "engine/Localization.hpp"
#include "engine/PlayerPrefs.hpp"
#include "engine/ui/Text.hpp"
#include "foundation/Currency.hpp"
#include "meta/DailyRewardCanvas.hpp"
#include "meta/DailyRewardItem.hpp"
#include "meta/RewardPanel.hpp"
#include "services/HonestTime.hpp"
#include "services/TimeModule.hpp"

namespace {

namespace fs = std::filesystem;
using game::DailyRewardCanvas;
using game::DailyRewardItem;
using std::chrono::days;
using std::chrono::hours;
using std::chrono::seconds;

constexpr const char* kEnd = "daily_reward_end";
// The shipped calendar: gems 20, 30, a chest of 2, gems 50, a rare knight helm, gems 80, a chest
// of 3; day k opens k days into a cycle of seven.
constexpr int kDays = 7;
constexpr const char* kHelm = "item_knight_helm";

// The level as the game loads it, with its daily reward window.
class DailyRewardsTest : public LevelFixture {
  protected:
    void SetUp() override {
        LevelFixture::SetUp();
        start = clock->Now();
    }
    DailyRewardCanvas* Start() {
        engine->Module<engine::Localization>().LoadTable("Localization");
        engine->Module<engine::Localization>().SetLanguage("English");
        LoadLevel(0);
        canvas = Find<DailyRewardCanvas>();
        return canvas;
    }
    DailyRewardItem* Day(int i) { return canvas->Items()[size_t(i)].Get(); }
    // One letter a day: C claimed, O open, L locked.
    std::string States() {
        std::string out;
        for (int i = 0; i < kDays; ++i) out += Day(i)->IsGet() ? 'C' : Day(i)->IsOpen() ? 'O' : 'L';
        return out;
    }
    bool Dot() { return engine->Find("TopButtons/DailyRewards/Alert")->activeSelf(); }
    std::string Label(const std::string& path) {
        engine::GameObject* g = engine->Find("DailyReward/Window/Panel/" + path);
        return g && g->activeInHierarchy() ? g->GetComponent<engine::Text>()->text : "<hidden>";
    }
    bool Shown(const std::string& path) {
        engine::GameObject* g = engine->Find("DailyReward/Window/Panel/" + path);
        return g && g->activeInHierarchy();
    }
    int64_t Gems() { return Find<game::GemCurrency>()->Value(); }
    // Moves the wall clock and lets the window's countdown take a step.
    void At(std::chrono::seconds sinceStart) {
        clock->Set(start + sinceStart);
        engine->RunFor(1.1);
    }
    std::unique_ptr<engine::PlayerPrefs> OnDisk() {
        return OpenCopyAsOnDisk(engine->prefs().Path());
    }

    engine::WallTime start;
    DailyRewardCanvas* canvas = nullptr;
};

TEST_F(DailyRewardsTest, ADayOpensWhenTheTimeLeftFallsToItsThreshold) {
    ASSERT_NE(Start(), nullptr);
    EXPECT_EQ(States(), "OLLLLLL");
    EXPECT_TRUE(Dot()) << "day 1 waits to be claimed";
    EXPECT_EQ(canvas->CycleEnd(), start + days(kDays));
    Day(0)->GetReward();
    engine->RunFor(1.1);
    EXPECT_FALSE(Dot()) << "nothing left to claim";
    canvas->OnOpen();
    EXPECT_EQ(Label("CycleTime"), "7 d ");
    EXPECT_EQ(Label("Days/Day2/Timer/Time"), "1 d ") << "the first locked day counts down";
    EXPECT_EQ(Label("Days/Day3/Timer/Time"), "<hidden>");

    struct Case {
        int day;
        seconds opens;                    // after the cycle's start
        float cycleMinutes, openMinutes;  // 0: as shipped
    };
    const Case
        cases[] =
            {
                {1, days(1), 0, 0},        {2, days(2), 0, 0}, {3, days(3), 0, 0},
                {4, days(4), 0, 0},        {5, days(5), 0, 0}, {6, days(6), 0, 0},
                {1, hours(12), 1440, 720},  // a one-day cycle whose second day opens at its half
            };
    for (const Case& c : cases) {
        SCOPED_TRACE("day " + std::to_string(c.day + 1) + " of " +
                     (c.cycleMinutes ? "a one-day cycle" : "the shipped cycle"));
        if (c.cycleMinutes) {
            // The window with other authored numbers, in a cycle begun now.
            start = clock->Now();
            LoadFields(canvas, {{"_saveKey", kEnd}, {"_timeValue", c.cycleMinutes}});
            LoadFields(Day(c.day), {{"_openMinutes", c.openMinutes}});
            Saves().RemoveSave(kEnd);
            canvas->StartTick();
            EXPECT_EQ(canvas->CycleEnd(), start + days(1));
        }
        At(c.opens - seconds(1));
        EXPECT_FALSE(Day(c.day)->IsOpen());
        EXPECT_EQ(Label("Days/Day" + std::to_string(c.day + 1) + "/Timer/Time"), "1 sec ");
        At(c.opens);
        EXPECT_TRUE(Day(c.day)->IsOpen());
        EXPECT_TRUE(Dot());
        EXPECT_TRUE(Shown("Days/Day" + std::to_string(c.day + 1) + "/Claim"));
    }
}

// The window's countdown and a day's follow the stored end on the clock, also while the game's
// time stands still (a count of game seconds would stop there and lag a moved clock).
TEST_F(DailyRewardsTest, TheCountdownsFollowTheClockWhileTheGameIsFrozen) {
    ASSERT_NE(Start(), nullptr);
    canvas->OnOpen();
    engine->time.timeScale = 0;
    struct Case {
        seconds at;
        const char* cycle;
        const char* day2;
    } cases[] = {
        {seconds(5), "6 d 23 h 59 min 55 sec ", "23 h 59 min 55 sec "},
        {hours(5), "6 d 19 h ", "19 h "},
        {days(1) - seconds(1), "6 d 1 sec ", "1 sec "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cycle);
        At(c.at);
        EXPECT_EQ(Label("CycleTime"), c.cycle);
        EXPECT_EQ(Label("Days/Day2/Timer/Time"), c.day2);
    }
    At(days(1));
    EXPECT_TRUE(Day(1)->IsOpen()) << "it opens on time with the game frozen";
    EXPECT_EQ(Label("Days/Day3/Timer/Time"), "1 d ") << "the next day counts down now";
}

// Each kind's claim lands in the store, the day's flag with its grant, before the chest screen
// or the reward panel shows anything; a second claim of the day pays nothing.
TEST_F(DailyRewardsTest, AClaimIsStoredWithItsGrantBeforeAnythingShowsAndPaysOnce) {
    ASSERT_NE(Start(), nullptr);
    At(days(4));
    EXPECT_EQ(States(), "OOOOOLL");
    const size_t entries = Catalogue().Entries().size();
    const auto flag = [](int day) { return DailyRewardItem::GetKey(day); };

    Day(0)->GetReward();
    Day(0)->GetReward();
    EXPECT_EQ(Gems(), 20) << "the gems of day 1, once";
    {
        auto disk = OnDisk();
        const game::Saves d(*disk);
        EXPECT_TRUE(d.GetBool(flag(0)));
        EXPECT_EQ(d.GetLong("gem"), 20);
    }

    Day(2)->GetReward();
    ASSERT_TRUE(Chest().IsOpen());
    EXPECT_EQ(Chest().GetCount(), 2);
    {
        auto disk = OnDisk();
        const game::Saves d(*disk);
        EXPECT_TRUE(d.GetBool(flag(2))) << "stored before the chest opens";
        EXPECT_TRUE(Items(d, entries).empty());
    }
    for (int tap = 0; tap < 4; ++tap) Chest().OnOpen();  // two reveals, the show, the close
    EXPECT_FALSE(Chest().IsOpen());
    EXPECT_EQ(Items(Saves(), entries).size(), 2u);
    Day(2)->GetReward();
    EXPECT_FALSE(Chest().IsOpen()) << "the chest of day 3 opens once";

    int helm = -1;
    for (size_t i = 0; i < entries; ++i)
        if (Catalogue().Entries()[i].Name == kHelm) helm = int(i);
    ASSERT_GE(helm, 0) << "the equipment day names an entry of the catalogue";
    const std::string helmItem = game::Inventory::UniqueId(helm, 0);
    Day(4)->GetReward();
    auto* panel = game::RewardPanel::Get();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsOpen());
    {
        auto disk = OnDisk();
        const game::Saves d(*disk);
        EXPECT_TRUE(d.GetBool(flag(4)));
        EXPECT_EQ(Items(d, entries).size(), 3u) << "in the inventory before the panel's tap";
        EXPECT_EQ(Items(d, entries)[helmItem], "rare");
    }
    engine->RunFor(1);
    ASSERT_TRUE(panel->IsTryClose());
    ASSERT_EQ(panel->Items().size(), 1u);
    EXPECT_EQ(panel->Items()[0]->CountText(), "x1");
    panel->OnClose();
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_EQ(Items(Saves(), entries).size(), 3u) << "the panel's tap adds nothing more";
    Day(4)->GetReward();
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_EQ(States(), "COCOCLL");
    EXPECT_EQ(Gems(), 20);
}

TEST_F(DailyRewardsTest, ARestartKeepsTheCycleAndAStartAfterItsEndBeginsANewOne) {
    ASSERT_NE(Start(), nullptr);
    Day(0)->GetReward();
    clock->Set(start + days(3));
    Reboot();
    ASSERT_NE(Start(), nullptr);
    EXPECT_EQ(States(), "COOOLLL") << "the claim kept, the days the time opened";
    EXPECT_EQ(canvas->CycleEnd(), start + days(kDays));
    EXPECT_EQ(Gems(), 20);

    clock->Set(start + days(kDays) + seconds(1));
    Reboot();
    ASSERT_NE(Start(), nullptr);
    EXPECT_EQ(States(), "OLLLLLL") << "every day reset";
    EXPECT_EQ(canvas->CycleEnd(), clock->Now() + days(kDays));
    for (int i = 0; i < kDays; ++i) {
        EXPECT_FALSE(Saves().GetBool(DailyRewardItem::GetKey(i))) << i;
        EXPECT_EQ(Saves().GetInt(DailyRewardItem::ValueKey(i)), Day(i)->GetCountValue()) << i;
    }
    EXPECT_EQ(Gems(), 20);
}

// The clock moves a player can make, walked in order over one store: what the calendar shows,
// what a claim of every open day pays, and whether the cycle's end moved.
TEST_F(DailyRewardsTest, MovingTheClockNeitherLocksAnEarnedDayNorPaysOneTwice) {
    enum Do { Play, Restart, Garble };
    struct Step {
        const char* what;
        Do action;
        long long wallMove;  // seconds, before the action
        const char* states;  // before the claims
        int64_t paid;
        bool newCycle;
    };
    constexpr long long day = 86400;
    const Step steps[] = {
        {"the first start", Play, 0, "OLLLLLL", 20, true},
        {"the clock three days back", Play, -3 * day, "CLLLLLL", 0, false},
        {"a reboot with the clock still back", Restart, 0, "CLLLLLL", 0, false},
        {"the clock set right and a day on", Play, 4 * day, "COLLLLL", 30, false},
        {"a reboot loses no earned time", Restart, day, "CCOLLLL", 0, false},
        {"two days back: the open chest day stays open", Play, -2 * day, "CCOLLLL", 0, false},
        {"a year ahead ends the cycle: one new day 1, not fifty", Play, 365 * day, "OLLLLLL", 20,
         true},
        {"back to the true time and a reboot", Restart, -365 * day, "CLLLLLL", 0, false},
        {"a stored end that does not parse is no cycle", Garble, 0, "OLLLLLL", 20, true},
    };
    std::optional<engine::WallTime> end;  // none before the first start
    ASSERT_NE(Start(), nullptr);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        clock->Advance(seconds(s.wallMove));
        if (s.action == Garble) Saves().AddString(kEnd, "31.12.2026 09:00");
        if (s.action != Play) {
            Reboot();
            ASSERT_NE(Start(), nullptr);
        }
        engine->RunFor(1.1);
        EXPECT_EQ(States(), s.states);
        EXPECT_EQ(Dot(), std::string(s.states).find('O') != std::string::npos);
        const int64_t before = Gems();
        for (int i = 0; i < kDays; ++i)
            if (Day(i)->IsOpen() && i != 2 && i != 4) Day(i)->GetReward();
        EXPECT_EQ(Gems() - before, s.paid);
        EXPECT_EQ(canvas->CycleEnd() != end, s.newCycle);
        end = canvas->CycleEnd();
        ASSERT_TRUE(end.has_value()) << "a readable end is stored again";
    }
}

// A claim killed at each of its writes, and once right after it: the store holds the day with
// its gems or neither, and a game started on it afterwards never pays the day again.
TEST_F(DailyRewardsTest, AClaimKilledAtAnyWriteOrRightAfterIsWholeOrAbsent) {
    const fs::path folder = dataDir / "killed";
    const auto claimIn = [&](int killAt) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        return Child::Run([&](int) {
            // A game of its own on the folder; the parent's is never touched.
            auto game = MakeEngine(folder);
            const engine::Engine::Scope current(*game);
            PrepareLevels(*game);
            if (!game->scenes.LoadScene("Level_0")) _exit(2);
            game->Frame(1.0f / 60);
            DailyRewardCanvas* daily = nullptr;
            game->scenes.activeScene()->ForEach([&](engine::GameObject& g) {
                if (!daily) daily = g.GetComponent<DailyRewardCanvas>();
            });
            if (!daily || !daily->Items()[0]->IsOpen()) _exit(3);
            int writes = 0;
            game->prefs().SetWriteObserver([&](engine::PlayerPrefs::WriteStep, std::string_view) {
                if (++writes == killAt) raise(SIGKILL);
            });
            daily->Items()[0]->GetReward();
            raise(SIGKILL);  // right after the claim, with no quit and no sync
        });
    };
    enum State { Old, New, Torn };
    const auto stateOf = [&] {
        auto disk = OpenCopyAsOnDisk(folder / "prefs.db");
        const game::Saves d(*disk);
        const bool claimed = d.GetBool(DailyRewardItem::GetKey(0));
        const int64_t gems = d.GetLong("gem");
        return !claimed && gems == 0 ? Old : claimed && gems == 20 ? New : Torn;
    };
    int olds = 0;
    for (int k = 1; k < 20; ++k) {
        const Child child = claimIn(k);
        const int status = child.Wait();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "at write " << k;
        const State s = stateOf();
        ASSERT_NE(s, Torn) << "a kill at write " << k;
        if (s == New) break;
        ++olds;
    }
    EXPECT_GE(olds, 1) << "the claim writes; a kill before its commit keeps the old day";
    EXPECT_EQ(stateOf(), New) << "killed right after the claim";

    auto game = MakeEngine(folder);
    const engine::Engine::Scope current(*game);
    PrepareLevels(*game);
    ASSERT_TRUE(game->scenes.LoadScene("Level_0"));
    game->Frame(1.0f / 60);
    DailyRewardCanvas* daily = nullptr;
    game->scenes.activeScene()->ForEach([&](engine::GameObject& g) {
        if (!daily) daily = g.GetComponent<DailyRewardCanvas>();
    });
    ASSERT_NE(daily, nullptr);
    EXPECT_TRUE(daily->Items()[0]->IsGet());
    daily->Items()[0]->GetReward();
    EXPECT_EQ(game::Saves(game->prefs()).GetLong("gem"), 20) << "never paid twice";
}

}  // namespace
