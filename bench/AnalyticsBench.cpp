// One analytics event through the kit's analytics service to each of its four providers (one
// send per provider flag, since a send reaches one provider), with the SDK traffic log writing
// traffic.jsonl; and a burst of 10,000 events inside one frame, with the frames that deliver it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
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

    // One event, to each provider in turn; how many of them took it.
    int SendToAll(const std::string& value) {
        int delivered = 0;
        for (AnalyticsProviderType type : kAll)
            delivered += service_->SendEvent(type, "stage_start", value) ? 1 : 0;
        return delivered;
    }
    morvask::TrafficLog& Traffic() { return morvask::SdkHost::Of(*engine_).Traffic(); }
    engine::Engine& Engine() { return *engine_; }
    morvask::AnalyticsService& Service() { return *service_; }

  private:
    fs::path root_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<engine::Engine::Scope> scope_;
    morvask::AnalyticsService* service_ = nullptr;
};

// Arg 0: traffic log on; arg 1: the service's log switch on. A frame runs every 250 events,
// well inside the service's per-frame budget, so every send goes out at once and the frame's
// file write is part of the cost.
void BM_OneEventToAllFourProviders(benchmark::State& state) {
    Kit kit(state.range(1) != 0, state.range(0) != 0);
    int delivered = 0;
    int sinceFrame = 0;
    for (auto _ : state) {
        delivered = kit.SendToAll("Level_3");
        benchmark::DoNotOptimize(delivered);
        if (++sinceFrame == 250) {
            sinceFrame = 0;
            kit.Engine().Frame(1.0f / 60);
        }
    }
    // Facebook refuses every event; the other three take it.
    if (delivered != 3) state.SkipWithError("an SDK was not ready or a send was held back");
    state.SetItemsProcessed(state.iterations());
    state.counters["traffic_lines"] =
        benchmark::Counter(double(kit.Traffic().Recorded()), benchmark::Counter::kAvgIterations);
    kit.Engine().Frame(1.0f / 60);
}
BENCHMARK(BM_OneEventToAllFourProviders)
    ->ArgsProduct({{1, 0}, {1, 0}})
    ->ArgNames({"traffic", "logging"})
    ->Unit(benchmark::kMicrosecond);

// Sends its burst from inside a frame, as gameplay code would.
class BurstSender : public engine::Component {
  public:
    RR_COMPONENT(BurstSender)
    Kit* kit = nullptr;
    int pending = 0;

  protected:
    void Update() override {
        for (; pending > 0; --pending) kit->SendToAll("Level_3");
    }
};

// 10,000 events, each to all four providers, sent inside one frame; then the frames that follow
// until the service has handed every send on. Reports the worst of each, in real time.
// Arg 0: traffic log on; arg 1: the service's log switch on.
void BM_BurstOf10000EventsInOneFrame(benchmark::State& state) {
    constexpr int kEvents = 10000;
    Kit kit(state.range(1) != 0, state.range(0) != 0);
    auto* sender = kit.Engine().CreateObject("Burst").AddComponent<BurstSender>();
    sender->kit = &kit;
    morvask::AnalyticsService& service = kit.Service();
    using Ms = std::chrono::duration<double, std::milli>;
    double worstBurstMs = 0, worstAfterMs = 0;
    int64_t framesAfter = 0;
    const bool trafficOn = state.range(0) != 0;
    for (auto _ : state) {
        const std::uint64_t linesBefore = kit.Traffic().Recorded();
        sender->pending = kEvents;
        auto start = std::chrono::steady_clock::now();
        kit.Engine().Frame(1.0f / 60);
        auto end = std::chrono::steady_clock::now();
        worstBurstMs = std::max(worstBurstMs, Ms(end - start).count());
        // One frame more than the queue needs: the one after the last delivery must be cheap too.
        int64_t frames = 0;
        bool idle = false;
        while (!idle) {
            idle = service.QueuedCount() == 0;
            start = std::chrono::steady_clock::now();
            kit.Engine().Frame(1.0f / 60);
            end = std::chrono::steady_clock::now();
            worstAfterMs = std::max(worstAfterMs, Ms(end - start).count());
            ++frames;
        }
        framesAfter = std::max(framesAfter, frames);
        // The report and the buffer send (AppMetrica), Firebase's event, Tenjin's; none lost.
        if (trafficOn && kit.Traffic().Recorded() - linesBefore != 4u * kEvents) {
            state.SkipWithError("the burst did not reach every SDK");
            break;
        }
        kit.Traffic().Take();
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
    state.counters["worst_burst_frame_ms"] = worstBurstMs;
    state.counters["worst_frame_after_ms"] = worstAfterMs;
    state.counters["frames_after"] = double(framesAfter);
}
BENCHMARK(BM_BurstOf10000EventsInOneFrame)
    ->ArgsProduct({{1, 0}, {1, 0}})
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
