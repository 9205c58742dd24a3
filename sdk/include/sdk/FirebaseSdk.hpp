#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "sdk/SdkStandIn.hpp"

namespace sdk {

enum class DependencyStatus {
    Available = 0,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavilableMissing,
    UnavailablePermission,
    UnavailableUpdaterequired,
    UnavailableUpdating,
    UnavailableOther,
};
std::string_view DependencyStatusName(DependencyStatus status);

struct FirebaseApp {
    std::string name;
};

struct FirebaseParameter {
    std::string name;
    std::variant<std::string, double> value;
};

// Stand-in for Firebase analytics and crash reporting. Events are dropped (and marked so in the
// traffic) until a dependency check has come back Available and while collection is disabled;
// names and parameters that the real service would reject are marked "invalid".
class FirebaseSdk : public SdkStandIn {
  public:
    explicit FirebaseSdk(SdkEnvironment& env);
    // Joins every worker; checks still waiting for their delay never complete.
    ~FirebaseSdk() override;

    // After "check_delay" the completion runs on a new worker thread, never on the caller's:
    // it must hand the status to the main thread before it touches main-thread state. With
    // "check_blocking" the scheduled step waits for that worker, so the completion lands in the
    // same frame on every run; without it the worker races the main thread. The completion
    // must not throw. A build without threads runs it on the host's scheduler instead: in the
    // same step with "check_blocking", in a later one without.
    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> completion);
    // Null until a check came back Available. Safe from any thread.
    const FirebaseApp* DefaultInstance() const;

    void SetReportUncaughtExceptionsAsFatal(bool fatal);
    void SetAnalyticsCollectionEnabled(bool enabled);
    void LogEvent(std::string_view name);
    void LogEvent(std::string_view name, std::string_view parameterName, std::string_view value);
    void LogEvent(std::string_view name, const std::vector<FirebaseParameter>& parameters);

  private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    void Log(std::string_view name, const std::vector<FirebaseParameter>& parameters);
    void JoinFinishedWorkers();

    FirebaseApp app_{"[DEFAULT]"};
    std::atomic<bool> appReady_{false};
    bool collectionEnabled_ = true;
    std::vector<Worker> workers_;

    DependencyStatus checkStatus_ = DependencyStatus::Available;
    double checkDelay_ = 0.5;
    bool checkBlocking_ = true;
};

}  // namespace sdk
