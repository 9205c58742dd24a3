/*
 * Checks the log of SDK calls, which writes each call as a JSON line to a file and keeps it until
 * a reader takes it. The tests match the taken lines against the file, make sure that keys from
 * the settings are masked, and exercise the scheduler that runs SDK callbacks at frame drains. The
 * last test builds the log without an engine, on a stub scheduler and clock, to reach the limit on
 * untaken lines.
 */
#include "KitTestSupport.hpp"
#include "kit/AppMetricaActivator.hpp"
#include "kit/TrafficLog.hpp"

namespace kittest {
namespace {

class TrafficLogTest : public KitTest {};

TEST_F(TrafficLogTest, EveryCallIsOneLineInTheFileAndTakeReturnsOnlyNewLines) {
    Start();
    morvask::AppMetricaActivator::Activate(E());
    morvask::AnalyticsService& service = MakeService();
    Run(1.0);
    // Taking the startup lines here leaves only what the event causes for the second Take.
    std::vector<std::string> first = Host().Traffic().Take();
    ASSERT_FALSE(first.empty());
    service.SendEvent(morvask::AnalyticsProviderType::AppMetrica, "stage_start", "Level_0");
    std::vector<std::string> second = Host().Traffic().Take();
    ASSERT_EQ(second.size(), 2u);  // the report and the buffer send
    EXPECT_TRUE(Host().Traffic().Take().empty());
    for (const std::string& line : second) {
        const Json j = Json::parse(line);
        EXPECT_TRUE(j.contains("time") && j.contains("sdk") && j.contains("op") &&
                    j.contains("args"))
            << line;
    }
    EXPECT_EQ(Json::parse(second[0])["args"]["name"], "stage_start");
    Frames(1);  // the end of a frame flushes the file
    const fs::path file = root / "data" / "traffic.jsonl";
    ASSERT_EQ(Host().Traffic().File(), file);
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(file));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    first.insert(first.end(), second.begin(), second.end());
    // The frame may have added lines of its own after the second Take. Appending them last
    // rebuilds the whole history in order, which must equal the file line by line.
    for (const std::string& l : Host().Traffic().Take()) first.push_back(l);
    EXPECT_EQ(lines, first);
}

TEST_F(TrafficLogTest, KeysFromTheSettingsNeverReachTheTraffic) {
    settings["appMetricaApiKey"] = "AMK-5f1e2d3c-secret";
    settings["tenjinApiKeyAndroid"] = "TJSECRETKEY123456789012345678901";
    settings["applovinSdkKey"] = "sdk-key-abcdefgh-secret";
    Start();
    morvask::AppMetricaActivator::Activate(E());
    morvask::AnalyticsService& service = MakeService();
    Run(2.0);
    // Even a key passed where it does not belong is masked.
    service.SendEvent(morvask::AnalyticsProviderType::AppMetrica, "AMK-5f1e2d3c-secret");
    Frames(1);
    StopEngine();
    const std::string text = ReadFile(root / "data" / "traffic.jsonl");
    // Without this check the test would also pass if no key had ever been handed over.
    ASSERT_NE(text.find("\"key_set\":true"), std::string::npos) << "keys were handed over";
    for (const char* key :
         {"AMK-5f1e2d3c-secret", "TJSECRETKEY123456789012345678901", "sdk-key-abcdefgh-secret"})
        EXPECT_EQ(text.find(key), std::string::npos) << key;
}

TEST_F(TrafficLogTest, SdkCallbacksRunAtAFrameDrainOnRealTimeInScheduledOrder) {
    Start();
    std::vector<std::string> ran;
    morvask::TrafficLog& env = Host().Traffic();
    // "b" and "c" share a due time to show that ties run in the order of scheduling, while "a" is
    // scheduled later than "b" but due earlier.
    env.Schedule(0.5, [&] { ran.push_back("b"); });
    env.Schedule(0.25, [&] { ran.push_back("a"); });
    env.Schedule(0.5, [&] { ran.push_back("c"); });
    env.Schedule(0, [&] { ran.push_back("now"); });
    EXPECT_TRUE(ran.empty()) << "nothing runs inside the call that schedules it";
    E().time.timeScale = 0;  // SDK delays do not stretch with the game's time scale
    Frames(1);
    EXPECT_EQ(ran, std::vector<std::string>{"now"});
    Run(0.25);
    EXPECT_EQ(ran, (std::vector<std::string>{"now", "a"}));
    Run(0.25);
    EXPECT_EQ(ran, (std::vector<std::string>{"now", "a", "b", "c"}));
    EXPECT_EQ(E().mainThread.Pending(), 0u);
}

TEST(TrafficLogAlone, UntakenLinesAreBoundedAndTheDropIsCounted) {
    morvask::TrafficLog log([](double, std::function<void()>) {}, [] { return 0.0; }, {});
    // Five lines over the limit push out the five oldest, so the first line kept is number 5.
    for (size_t i = 0; i < morvask::TrafficLog::kMaxUntaken + 5; ++i)
        log.Record("appmetrica", "ReportEvent", {{"i", i}});
    size_t dropped = 0;
    const std::vector<std::string> lines = log.Take(&dropped);
    EXPECT_EQ(lines.size(), morvask::TrafficLog::kMaxUntaken);
    EXPECT_EQ(dropped, 5u);
    EXPECT_EQ(Json::parse(lines.front())["args"]["i"], 5);
    // The drop count covers only the span since the previous Take, so it is back to 0.
    log.Take(&dropped);
    EXPECT_EQ(dropped, 0u);
    log.SetEnabled(false);
    log.Record("appmetrica", "ReportEvent", {});
    EXPECT_TRUE(log.Take().empty());
    // The total includes the five dropped lines but not the one recorded while the log was
    // disabled.
    EXPECT_EQ(log.Recorded(), morvask::TrafficLog::kMaxUntaken + 5);
}

}  // namespace
}  // namespace kittest
