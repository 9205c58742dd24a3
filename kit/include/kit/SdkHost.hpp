#pragma once

#include <memory>

#include "engine/Engine.hpp"
#include "kit/TrafficLog.hpp"
#include "sdk/SdkSet.hpp"

namespace morvask {

// One engine's stand-in SDKs and their traffic log, made on first use.
//
// Every SDK callback goes through the engine's main-thread queue: delayed stand-in work is posted
// there and runs at the first drain (the start of a frame) at or after its due time on the
// engine's real-time clock, so SDK delays are not stretched by the game's time scale. Work due at
// the same moment runs in the order it was scheduled. Worker threads (Firebase's dependency
// check) must post to the same queue themselves.
class SdkHost : public engine::FrameModule {
  public:
    explicit SdkHost(engine::Engine& engine);
    ~SdkHost() override;

    static SdkHost& Of(engine::Engine& engine) { return engine.Module<SdkHost>(); }

    sdk::SdkSet& Sdks() { return *sdks_; }
    TrafficLog& Traffic() { return *traffic_; }

    // The traffic file gets the frame's lines.
    void OnEndOfFrame() override;

  private:
    void Schedule(double seconds, std::function<void()> callback);

    engine::Engine& engine_;
    std::unique_ptr<TrafficLog> traffic_;
    std::unique_ptr<sdk::SdkSet> sdks_;
};

}  // namespace morvask
