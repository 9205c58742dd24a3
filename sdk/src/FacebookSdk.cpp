/*
 * Simulates an SDK start that finishes after "latency" and may fail by chance; ActivateApp is
 * marked dropped until a start succeeds.
 */
#include "sdk/FacebookSdk.hpp"

namespace sdk {

FacebookSdk::FacebookSdk(SdkEnvironment& env) : SdkStandIn(env, "facebook") {
    AddNumber("latency", latency_, 0, 3600);
    AddProbability("init_failure", initFailure_);
}

void FacebookSdk::Init(std::function<void()> onInitComplete) {
    Trace("Init", initialized_ ? nlohmann::json{{"already", true}} : nlohmann::json::object());
    After(latency_, [this, done = std::move(onInitComplete)] {
        // A failed start can be retried by another Init, and once initialized no random number is
        // drawn. The completion callback runs either way.
        if (!initialized_ && !Env().Chance(initFailure_)) initialized_ = true;
        Trace("OnInitComplete", {{"initialized", initialized_}});
        if (done) done();
    });
}

void FacebookSdk::ActivateApp() {
    Trace("ActivateApp",
          initialized_ ? nlohmann::json::object() : nlohmann::json{{"dropped", "not initialized"}});
}

}  // namespace sdk
