#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sdk/AppMetricaSdk.hpp"
#include "sdk/FacebookSdk.hpp"
#include "sdk/FirebaseSdk.hpp"
#include "sdk/MediationSdk.hpp"
#include "sdk/SdkEnvironment.hpp"
#include "sdk/StorePurchasing.hpp"
#include "sdk/TenjinSdk.hpp"

namespace sdk {

// Every stand-in, over one environment that must outlive the set. Found by the names the
// traffic uses: "ads", "appmetrica", "firebase", "facebook", "tenjin", "store".
class SdkSet {
  public:
    explicit SdkSet(SdkEnvironment& env);

    MediationSdk& Ads() { return ads_; }
    AppMetricaSdk& AppMetrica() { return appMetrica_; }
    FirebaseSdk& Firebase() { return firebase_; }
    FacebookSdk& Facebook() { return facebook_; }
    TenjinSdk& Tenjin() { return tenjin_; }
    StorePurchasing& Store() { return store_; }

    // Null for an unknown name.
    SdkStandIn* Find(std::string_view name);
    std::vector<std::string> Names() const;
    // `sdk NAME SETTING VALUE`: false with `error` set for an unknown stand-in, setting or value.
    bool Set(std::string_view name, std::string_view setting, std::string_view value,
             std::string& error);

  private:
    // Tenjin links to the mediation SDK, so it is declared after it and destroyed before it.
    MediationSdk ads_;
    AppMetricaSdk appMetrica_;
    FirebaseSdk firebase_;
    FacebookSdk facebook_;
    TenjinSdk tenjin_;
    StorePurchasing store_;
};

}  // namespace sdk
