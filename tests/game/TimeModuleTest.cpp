/*
 * Checks ticks, offline time and countdown timers against two clocks: game time, which Run moves,
 * and a wall clock that moves only when a test advances it. Ticks stop when timeScale is 0, while
 * a timer's countdown goes on. State passes through Saves as ISO 8601 UTC strings, so a test
 * stores its stamp before it creates the component that reads it. The wall clock starts at
 * 09:00:00Z, and the expected moments are counted from there.
 */
#include <chrono>

#include "ServicesFixture.hpp"

namespace {

using game::Saves;
using game::TimeModule;
using game::Timer;

class TimeModuleTest : public ServicesFixture {
  protected:
    // A widget: Timer on "Widget", its panel "Widget/Panel" with the label "Widget/Panel/Time".
    Timer& MakeTimer(const std::string& key, float minutes) {
        engine::GameObject& widget = engine->CreateObject("Widget");
        // Everything is wired while the widget is inactive, so the timer finds its panel, label,
        // key and minutes in place when it is activated.
        widget.SetActive(false);
        engine::GameObject& panel = engine->CreateObject("Panel", &widget);
        engine::GameObject& label = engine->CreateObject("Time", &panel);
        label.AddComponent<engine::Text>();
        Timer* timer = widget.AddComponent<Timer>();
        timer->_panel = engine::Handle<engine::GameObject>(&panel);
        timer->_time = engine::Handle<engine::Text>(label.GetComponent<engine::Text>());
        timer->SetSaveKey(key);
        timer->SetTimeValue(minutes);
        widget.SetActive(true);
        return *timer;
    }
    std::string Label() {
        return engine->Find("Widget/Panel/Time")->GetComponent<engine::Text>()->text;
    }
    bool PanelShown() { return engine->Find("Widget/Panel")->activeSelf(); }
    static engine::WallTime At(std::string_view iso) { return *engine::ParseIso8601(iso); }
};

TEST_F(TimeModuleTest, FormatTimeJoinsTheNonZeroUnits) {
    // 90061 is 86400 + 3600 + 60 + 1, one of each unit. Zero units are left out, even in the
    // middle as in "3 d 2 min", and each unit shown leaves a trailing space.
    const std::pair<long, std::string> cases[] = {
        {90061, "1 d 1 h 1 min 1 sec "}, {3600, "1 h "}, {0, ""}, {59, "59 sec "},
        {86400 * 3 + 120, "3 d 2 min "},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(TimeModule::FormatTime(seconds), text);
    engine->Module<engine::Localization>().SetLanguage("Russian");
    EXPECT_EQ(TimeModule::FormatTime(3661), "1 ч 1 мин 1 сек ");
}

TEST_F(TimeModuleTest, TicksOncePerSecondOfGameTimeAcrossLoads) {
    TimeModule& ticker = Make<TimeModule>("TimeModule");
    std::vector<int> ticks;
    auto sub = ticker.Ticked.Subscribe([&](int n) { ticks.push_back(n); });
    Run(3.05);
    EXPECT_EQ(ticks, (std::vector<int>{1, 2, 3}));
    engine->time.timeScale = 0;
    Run(10);
    EXPECT_EQ(ticks.size(), 3u) << "frozen with game time";
    engine->time.timeScale = 1;
    EXPECT_EQ(TimeModule::Get(), &ticker);
    EXPECT_EQ(ticker.gameObject().scene()->name(), "DontDestroyOnLoad");
    engine->scenes.CreateScene("Next");
    // 3.05 s were counted before the freeze, so one more second reaches 4.05 and raises the fourth
    // tick. The new scene neither resets the count nor drops the subscription.
    Run(1);
    EXPECT_EQ(ticks.back(), 4);
    EXPECT_EQ(ticker.GetTickTime(), 4);
}

TEST_F(TimeModuleTest, OfflineTimeFromTheStoredStamp) {
    Saves::Get().AddString(TimeModule::OfflineDataTimeKey, "2026-12-23T07:00:00Z");  // 2 h ago
    engine::GameObject& g = engine->CreateObject("TimeModule");
    g.SetActive(false);
    TimeModule* ticker = g.AddComponent<TimeModule>();
    ticker->_minimumOfflineTime = 30;
    g.SetActive(true);
    // The minimum is in minutes and is subtracted: 7200 s less 30 * 60 gives 5400. GetOfflineTime
    // leaves it out and returns the full 7200 s, at ten million units a second.
    EXPECT_DOUBLE_EQ(ticker->TimeInOffline(), 7200 - 1800);
    EXPECT_EQ(ticker->GetOfflineTime(), int64_t(7200) * 10000000);

    // Pausing stamps the moment, culture-independent.
    clock->Advance(std::chrono::seconds(5));
    engine->SetPause(true);
    EXPECT_EQ(Saves::Get().GetString(TimeModule::OfflineDataTimeKey), "2026-12-23T09:00:05Z");
}

TEST_F(TimeModuleTest, UnreadableOrMissingStampMeasuresNothing) {
    for (const char* stored : {"", "23.12.2026 07:00:00", "2026-13-45T99:00:00Z"}) {
        Saves::Get().AddString(TimeModule::OfflineDataTimeKey, stored);
        engine::GameObject& g = engine->CreateObject("TimeModule");
        TimeModule* ticker = g.AddComponent<TimeModule>();
        EXPECT_EQ(ticker->TimeInOffline(), 0) << stored;
        engine->DestroyImmediate(&g);
    }
}

TEST_F(TimeModuleTest, TimerCountsDownFromTheStoredEndMoment) {
    Saves::Get().AddString("offer_timer", "2026-12-23T09:00:30Z");  // 30 s ahead
    Timer& timer = MakeTimer("offer_timer", 5);
    EXPECT_FALSE(timer.GetIsReady());
    EXPECT_TRUE(PanelShown());
    EXPECT_EQ(Label(), "30 sec ");

    // Game time frozen: the countdown still follows the wall clock.
    engine->time.timeScale = 0;
    clock->Advance(std::chrono::seconds(10));
    // Run gives the timer frames to redraw in but leaves the wall clock alone: 30 - 10 is 20, with
    // nothing taken off for the 1.1 s.
    Run(1.1);
    EXPECT_EQ(Label(), "20 sec ");
    engine->time.timeScale = 1;

    // 10 + 20 lands exactly on the end moment, and zero remaining already counts as ready.
    clock->Advance(std::chrono::seconds(20));
    Run(1.1);
    EXPECT_TRUE(timer.GetIsReady());
    EXPECT_FALSE(PanelShown());
}

TEST_F(TimeModuleTest, StartTickExtendsARunningPeriod) {
    Timer& timer = MakeTimer("chest_timer", 5);
    EXPECT_TRUE(timer.GetIsReady());
    timer.StartTick();
    // The first call stores 09:05; the second adds its 5 minutes to that stored end, not to the
    // current moment, giving 09:10.
    timer.StartTick();
    EXPECT_EQ(Saves::Get().GetString("chest_timer"), "2026-12-23T09:10:00Z");
    EXPECT_EQ(Label(), "10 min ");
    EXPECT_FALSE(timer.GetIsReady());
}

TEST_F(TimeModuleTest, UnreadableEndMomentIsAReadyTimer) {
    Saves::Get().AddString("offer_timer", "tomorrow");
    Timer& timer = MakeTimer("offer_timer", 5);
    EXPECT_TRUE(timer.GetIsReady());
    EXPECT_FALSE(PanelShown());
    timer.UpdateView(false);
    EXPECT_TRUE(PanelShown()) << "not ready for an ad: panel shown";
    EXPECT_FALSE(engine->Find("Widget/Panel/Time")->activeSelf()) << "without its label";
    // With no readable end to extend, the period runs from now: 09:00 + 5 min.
    timer.StartTick();
    EXPECT_EQ(Saves::Get().GetString("offer_timer"), "2026-12-23T09:05:00Z");
}

}  // namespace
