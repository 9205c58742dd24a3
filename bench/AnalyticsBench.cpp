// One analytics event through the kit's analytics service to each of its four providers (one
// send per provider flag, since a send reaches one provider), with the SDK traffic log writing
// traffic.jsonl; and a burst of 10,000 events inside one frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/Engine.hpp"
#include "engine/Prefab.hpp"
#include "kit/AppMetricaActivator.hpp"
#include "kit/KitAnalytics.hpp"
#include "kit/SdkHost.hpp"
#include "kit/TrafficLog.hpp"
#include "kit/analytics/AnalyticsService.hpp"

namespace {

namespace fs = std::filesystem;
using morvask::AnalyticsProviderType;

constexpr AnalyticsProviderType kAll[] = {
    AnalyticsProviderType::AppMetrica, AnalyticsProviderType::Firebase,
    AnalyticsProviderType::Facebook, AnalyticsProviderType::Tenjin};

// A booted kit over a copy of the shipped kit content, every provider ready.
class Kit {
  public:
    Kit(bool serviceLogging, bool trafficOn) {
        char pattern[] = "/tmp/rr-analytics-bench-XXXXXX";
        if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp");
        root_ = pattern;
        fs::create_directories(root_ / "content" / "Morvask");
        for (const char* file : {"MKSettings.json", "MorvaskAnalytics.json", "IapCosts.json"})
            fs::copy_file(fs::path(RR_TEST_CONTENT_DIR) / "Morvask" / file,
                          root_ / "content" / "Morvask" / file);
        if (!serviceLogging) {
            // The same file with the service's log switch off.
            std::ifstream in(root_ / "content/Morvask/MKSettings.json");
            nlohmann::json j = nlohmann::json::parse(in);
            j["isAnalyticsServiceLogging"] = false;
            std::ofstream(root_ / "content/Morvask/MKSettings.json") << j.dump(2);
        }
        engine::EngineConfig config;
        config.contentDir = root_ / "content";
        config.dataDir = root_ / "data";
        engine_ = std::make_unique<engine::Engine>(config);
        scope_ = std::make_unique<engine::Engine::Scope>(*engine_);
        engine_->log.echoToStderr = false;
        morvask::RegisterKitAnalyticsComponents(engine_->registry);
        engine_->scenes.CreateScene("Bench");
        morvask::AppMetricaActivator::Activate(*engine_);
        service_ = engine::Prefab::Instantiate(*engine_, "Morvask/MorvaskAnalytics")
                       .GetComponent<morvask::AnalyticsService>();
        engine_->RunFor(1.0);  // Firebase's dependency check, Facebook's set-up, Tenjin connects
        Traffic().SetEnabled(trafficOn);
        Traffic().Take();
    }
    ~Kit() {
        scope_.reset();
        engine_.reset();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // One event, to each provider in turn; true only when every send succeeded.
    int SendToAll(const std::string& value) {
        int delivered = 0;
        for (AnalyticsProviderType type : kAll)
            delivered += service_->SendEvent(type, "stage_start", value) ? 1 : 0;
        return delivered;
    }
    morvask::TrafficLog& Traffic() { return morvask::SdkHost::Of(*engine_).Traffic(); }
    engine::Engine& Engine() { return *engine_; }

  private:
    fs::path root_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<engine::Engine::Scope> scope_;
    morvask::AnalyticsService* service_ = nullptr;
};

// Arg 0: traffic log on; arg 1: the service's log switch on.
void BM_OneEventToAllFourProviders(benchmark::State& state) {
    Kit kit(state.range(1) != 0, state.range(0) != 0);
    int delivered = 0;
    for (auto _ : state) {
        delivered = kit.SendToAll("Level_3");
        benchmark::DoNotOptimize(delivered);
    }
    // Facebook refuses every event; the other three take it.
    if (delivered != 3) state.SkipWithError("an SDK was not ready");
    state.SetItemsProcessed(state.iterations());
    state.counters["traffic_lines"] =
        benchmark::Counter(double(kit.Traffic().Recorded()), benchmark::Counter::kAvgIterations);
    kit.Engine().Frame(1.0f / 60);
}
BENCHMARK(BM_OneEventToAllFourProviders)
    ->ArgsProduct({{1, 0}, {1, 0}})
    ->ArgNames({"traffic", "logging"})
    ->Unit(benchmark::kMicrosecond);

// 10,000 events, each to all four providers, then the frame that ends with the traffic flush.
// Arg 0: traffic log on; arg 1: the service's log switch on.
void BM_BurstOf10000EventsInOneFrame(benchmark::State& state) {
    Kit kit(state.range(1) != 0, state.range(0) != 0);
    double worstMs = 0, worstFlushMs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 10000; ++i) kit.SendToAll("Level_3");
        const auto sent = std::chrono::steady_clock::now();
        kit.Engine().Frame(1.0f / 60);
        const auto end = std::chrono::steady_clock::now();
        worstMs = std::max(worstMs, std::chrono::duration<double, std::milli>(end - start).count());
        worstFlushMs =
            std::max(worstFlushMs, std::chrono::duration<double, std::milli>(end - sent).count());
        kit.Traffic().Take();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    state.counters["worst_frame_ms"] = worstMs;
    state.counters["worst_frame_after_burst_ms"] = worstFlushMs;
}
BENCHMARK(BM_BurstOf10000EventsInOneFrame)
    ->ArgsProduct({{1, 0}, {0}})
    ->ArgNames({"traffic", "logging"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The log's own share of such a burst: 40,000 typical lines recorded, then flushed.
void BM_TrafficLogAlone40000Lines(benchmark::State& state) {
    char pattern[] = "/tmp/rr-traffic-bench-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp");
    const fs::path dir = pattern;
    {
        morvask::TrafficLog log([](double, std::function<void()>) {}, [] { return 12.5; },
                                dir / "traffic.jsonl");
        const nlohmann::json args = {{"name", "stage_start"}, {"params", {{"Level_3", ""}}}};
        for (auto _ : state) {
            for (int i = 0; i < 40000; ++i) log.Record("appmetrica", "ReportEvent", args);
            log.Flush();
            log.Take();
        }
        state.SetItemsProcessed(state.iterations() * 40000);
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_TrafficLogAlone40000Lines)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
