#include "kit/SdkHost.hpp"

#include "kit/MorvaskSettings.hpp"

namespace morvask {

namespace {

// Posted to the main-thread queue; puts itself back until it is due, so it runs at a drain.
struct DueWork {
    engine::Engine* engine;
    double due;
    std::function<void()> callback;

    void operator()() {
        if (engine->time.realtimeSinceStartup + 1e-9 < due) {
            engine->mainThread.Post(std::move(*this));
            return;
        }
        callback();
    }
};

}  // namespace

SdkHost::SdkHost(engine::Engine& engine) : engine_(engine) {
    std::filesystem::path file;
    if (!engine.application.persistentDataPath.empty())
        file = engine.application.persistentDataPath / "traffic.jsonl";
    traffic_ = std::make_unique<TrafficLog>(
        [this](double seconds, std::function<void()> callback) {
            Schedule(seconds, std::move(callback));
        },
        [&engine] { return engine.time.realtimeSinceStartup; }, std::move(file),
        engine.config().seed);
    // Masked from the first line on, even before a stand-in is handed its key.
    if (auto settings = MorvaskSettings::Load(engine))
        for (const std::string& secret : settings->Secrets()) traffic_->AddSecret(secret);
    sdks_ = std::make_unique<sdk::SdkSet>(*traffic_);
}

SdkHost::~SdkHost() {
    // The stand-ins (and Firebase's workers) go before the log they write to.
    sdks_.reset();
    traffic_->Flush();
}

void SdkHost::Schedule(double seconds, std::function<void()> callback) {
    engine_.mainThread.Post(
        DueWork{&engine_, engine_.time.realtimeSinceStartup + seconds, std::move(callback)});
}

void SdkHost::OnEndOfFrame() {
    traffic_->Flush();
}

}  // namespace morvask
