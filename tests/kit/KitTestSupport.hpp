/*
 * Provides the fixture the kit tests run on: a temporary installation on disk, an engine started
 * over it, and access to the captured log and SDK traffic. The constructor prepares files and
 * settings, Start writes the settings and brings up the engine, and the test then builds the
 * service, moves time and queries the results. Traffic collects lines from the host for Calls and
 * Ops to filter. Restart replaces the engine but keeps the folder and the clock, like a second
 * launch.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/Prefab.hpp"
#include "kit/KitAnalytics.hpp"
#include "kit/SdkHost.hpp"
#include "kit/analytics/AnalyticsService.hpp"

namespace kittest {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using morvask::AdRevenueData;
using morvask::AnalyticsDictionary;
using morvask::AnalyticsParams;
using morvask::AnalyticsProviderType;
using morvask::AnalyticsService;
using morvask::Decimal;
using morvask::RevenueData;

inline std::string ReadFile(const fs::path& p) {
    // A file that cannot be opened gives an empty string, which Json::parse then rejects for the
    // settings.
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void WriteFile(const fs::path& p, std::string_view text) {
    fs::create_directories(p.parent_path());
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // anything reads it.
    std::ofstream(p, std::ios::binary) << text;
}

// One game's kit over a private copy of content/Morvask and an empty data folder, with a manual
// wall clock and every log line captured (not echoed).
class KitTest : public ::testing::Test {
  protected:
    KitTest() {
        static std::atomic<int> counter{0};
        // The process id separates test processes running side by side and the counter separates
        // fixtures within one. Leftovers of an earlier process with the same id are removed next.
        root = fs::temp_directory_path() /
               ("rr_kit1_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::remove_all(root);
        fs::create_directories(root / "content" / "Morvask");
        fs::create_directories(root / "data");
        for (const char* file : {"MorvaskAnalytics.json", "IapCosts.json"})
            fs::copy_file(fs::path(RR_TEST_CONTENT_DIR) / "Morvask" / file,
                          root / "content" / "Morvask" / file);
        // The settings stay in memory until Start writes them, so a test can still edit them after
        // construction.
        settings = Json::parse(ReadFile(fs::path(RR_TEST_CONTENT_DIR) / "Morvask/MKSettings.json"));
        settings["isAnalyticsServiceLogging"] = true;
        settings["appMetricaApiKey"] = "am-test-key-0001";
        settings["tenjinApiKeyAndroid"] = "TJTESTKEY0000000000000000000000A";
    }
    // Before the members of derived fixtures go: destroy hooks may still reach them.
    void TearDown() override { StopEngine(); }
    ~KitTest() override {
        StopEngine();
        // The error_code overload keeps a failed clean-up from throwing out of the destructor. The
        // engine is stopped first so that it no longer uses the folder.
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    fs::path SettingsFile() const { return root / "content" / "Morvask" / "MKSettings.json"; }

    // Writes `settings` (unless the test wrote the file itself) and starts an engine.
    void Start() {
        if (!customSettingsFile) WriteFile(SettingsFile(), settings.dump(2));
        engine::EngineConfig config;
        config.contentDir = root / "content";
        config.dataDir = root / "data";
        config.wallClock = clock;
        game = std::make_unique<engine::Engine>(config);
        scope.emplace(*game);
        game->log.echoToStderr = false;
        // Subscribed before the components are registered and the scene is created, so messages
        // from those steps are captured too.
        logSubscription = game->log.logMessageReceived.Subscribe(
            [this](const std::string& message, const std::string&, engine::LogType type) {
                log.emplace_back(type, message);
            });
        // The prefab that MakeService instantiates needs these component types registered.
        morvask::RegisterKitAnalyticsComponents(game->registry);
        game->scenes.CreateScene("Test");
    }
    void StopEngine() {
        // Undoes Start in reverse: the callback writes to this fixture and the scope refers to the
        // engine, so both go before it. Calling this again, or before any Start, does nothing, and
        // lines logged during the engine's destruction are not captured.
        logSubscription.Reset();
        scope.reset();
        game.reset();
    }
    // The next launch of the same installation.
    void Restart() {
        StopEngine();
        traffic.clear();
        log.clear();
        Start();
    }

    // Valid only between Start and StopEngine; references taken from it do not survive a Restart.
    engine::Engine& E() { return *game; }
    morvask::SdkHost& Host() { return morvask::SdkHost::Of(*game); }
    sdk::SdkSet& Sdks() { return Host().Sdks(); }

    // The shipped service object (all four providers, the purchase controller), awake.
    morvask::AnalyticsService& MakeService() {
        engine::GameObject& g = engine::Prefab::Instantiate(*game, "Morvask/MorvaskAnalytics");
        return *g.GetComponent<morvask::AnalyticsService>();
    }
    template <class T>
    T* Provider(morvask::AnalyticsService& service, morvask::AnalyticsProviderType type) {
        morvask::AnalyticsProvider* p = nullptr;
        service.TryGetProvider(type, p);
        // Gives null when the provider is not a T, so a test that uses the result directly relies
        // on naming the matching type.
        return dynamic_cast<T*>(p);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) game->Frame(1.0f / 60);
    }
    void Run(double seconds) { game->RunFor(seconds); }

    // Every traffic line so far, oldest first.
    const std::vector<Json>& Traffic() {
        // Take hands over just the new lines, so they are added to a list that lasts until Restart
        // or an explicit clear. The returned reference therefore grows with later calls.
        for (const std::string& line : Host().Traffic().Take())
            traffic.push_back(Json::parse(line));
        return traffic;
    }
    // The args of every line of one SDK (and operation).
    std::vector<Json> Calls(std::string_view sdkName, std::string_view op = {}) {
        // An empty op matches any operation of the SDK. The result is a copy and stays as it is
        // when more traffic arrives.
        std::vector<Json> out;
        for (const Json& line : Traffic())
            if (line["sdk"] == sdkName && (op.empty() || line["op"] == op))
                out.push_back(line["args"]);
        return out;
    }
    // "sdk.op" of every line, in order.
    std::vector<std::string> Ops(std::string_view sdkName) {
        // Entries are bare operation names, such as ReportRevenue, without the SDK's name in
        // front.
        std::vector<std::string> out;
        for (const Json& line : Traffic())
            if (line["sdk"] == sdkName) out.push_back(line["op"].get<std::string>());
        return out;
    }

    int CountLog(std::string_view text, std::optional<engine::LogType> type = std::nullopt) const {
        int n = 0;
        // Matches part of a message and counts lines, so a text found twice in one line counts
        // once. Without a type, lines of any level match.
        for (const auto& [t, m] : log)
            if ((!type || t == *type) && m.find(text) != std::string::npos) ++n;
        return n;
    }
    std::string LogText() const {
        std::string out;
        for (const auto& [t, m] : log) out += std::to_string(int(t)) + " " + m + "\n";
        return out;
    }

    // The parse result is dereferenced directly, so iso has to be a valid ISO 8601 time.
    static engine::WallTime At(std::string_view iso) { return *engine::ParseIso8601(iso); }

    fs::path root;
    Json settings;
    // Set this after writing SettingsFile() by hand; otherwise Start, and so Restart too,
    // overwrites that file from `settings`.
    bool customSettingsFile = false;
    // Shared with the engine's configuration and outliving each engine, so a relaunch continues
    // from the same time.
    std::shared_ptr<engine::ManualWallClock> clock =
        std::make_shared<engine::ManualWallClock>(At("2026-03-01T12:00:00Z"));
    std::unique_ptr<engine::Engine> game;
    std::optional<engine::Engine::Scope> scope;
    engine::Subscription logSubscription;
    std::vector<std::pair<engine::LogType, std::string>> log;
    std::vector<Json> traffic;
};

}  // namespace kittest
