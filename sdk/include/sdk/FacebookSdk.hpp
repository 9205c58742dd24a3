#pragma once

#include <functional>

#include "sdk/SdkStandIn.hpp"

namespace sdk {

// Stand-in for the Facebook SDK: initialisation, which may fail ("init_failure"), and app
// activation.
class FacebookSdk : public SdkStandIn {
  public:
    explicit FacebookSdk(SdkEnvironment& env);

    // The completion runs after "latency" whether or not initialisation succeeded; ask
    // IsInitialized() inside it.
    void Init(std::function<void()> onInitComplete);
    bool IsInitialized() const { return initialized_; }
    void ActivateApp();

  private:
    bool initialized_ = false;
    double latency_ = 0.2;
    double initFailure_ = 0;
};

}  // namespace sdk
