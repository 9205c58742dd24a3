/*
 * Imitates the dependency check and event logging of an analytics service.
 * CheckAndFixDependenciesAsync waits on the host's scheduler, settles the status there and then
 * runs the completion on a worker thread where threads exist. Only an Available result makes
 * DefaultInstance non-null and lets events through; before that LogEvent records them as dropped.
 * Recording stays on the host's thread, while the readiness flag is atomic because a completion
 * may read it from its worker.
 */
#include "sdk/FirebaseSdk.hpp"

#include <algorithm>
#include <cctype>
#include <optional>

#include "port/Threads.hpp"

namespace sdk {

namespace {

// The statuses that "check_status" searches by name; one left out of this list could not be chosen
// by its own name.
constexpr DependencyStatus kStatuses[] = {
    DependencyStatus::Available,
    DependencyStatus::UnavailableDisabled,
    DependencyStatus::UnavailableInvalid,
    DependencyStatus::UnavilableMissing,
    DependencyStatus::UnavailablePermission,
    DependencyStatus::UnavailableUpdaterequired,
    DependencyStatus::UnavailableUpdating,
    DependencyStatus::UnavailableOther,
};

constexpr std::size_t kMaxNameLength = 40;
constexpr std::size_t kMaxParameters = 25;
constexpr std::size_t kMaxTextValueLength = 100;

// The rules the real service applies to event and parameter names; breaking one loses the
// event there, so the traffic says so.
std::optional<std::string> NameProblem(std::string_view name) {
    // The empty check must come first, since front() on an empty view is undefined.
    if (name.empty() || name.size() > kMaxNameLength) return "must have 1 to 40 characters";
    // The cast matters for bytes above 127: a negative char passed to isalpha is undefined
    // behaviour.
    if (!std::isalpha(static_cast<unsigned char>(name.front()))) return "must start with a letter";
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') {
            return "may hold only letters, digits and underscores";
        }
    }
    for (std::string_view prefix : {"firebase_", "google_", "ga_"}) {
        // substr clamps to the length of the name, so names shorter than the prefix are fine.
        // "ga_start" is refused, "game_start" passes.
        if (name.substr(0, prefix.size()) == prefix) return "uses a reserved prefix";
    }
    return std::nullopt;
}

}  // namespace

// These texts are also what "check_status" accepts, compared exactly, so changing one changes the
// setting's input as well as the traffic.
std::string_view DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavilableMissing:
            return "UnavilableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdaterequired:
            return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    return "UnavailableOther";
}

FirebaseSdk::FirebaseSdk(SdkEnvironment& env) : SdkStandIn(env, "firebase") {
    AddSetting(
        "check_status",
        [this](std::string_view text, std::string& error) {
            if (text == "available") {
                checkStatus_ = DependencyStatus::Available;
                return true;
            }
            if (text == "unavailable") {
                checkStatus_ = DependencyStatus::UnavailableOther;
                return true;
            }
            for (DependencyStatus s : kStatuses) {
                if (DependencyStatusName(s) == text) {
                    checkStatus_ = s;
                    return true;
                }
            }
            error =
                "takes available, unavailable or a status name such as UnavailableUpdating, "
                "not '" +
                std::string(text) + "'";
            return false;
        },
        [this] { return nlohmann::json(DependencyStatusName(checkStatus_)); });
    AddNumber("check_delay", checkDelay_, 0, 3600);
    AddBool("check_blocking", checkBlocking_);
}

// Destroying a joinable std::thread ends the program, so every remaining worker is joined. This
// blocks until their completions have returned.
FirebaseSdk::~FirebaseSdk() {
    for (Worker& w : workers_) {
        if (w.thread.joinable()) w.thread.join();
    }
}

// The done flag is set as a worker's last step, so joining here hardly waits. The join has to
// happen inside the predicate, before remove_if moves another worker over this one: assigning to a
// joinable thread would terminate.
void FirebaseSdk::JoinFinishedWorkers() {
    auto finished = [](Worker& w) {
        if (!w.done->load()) return false;
        w.thread.join();
        return true;
    };
    workers_.erase(std::remove_if(workers_.begin(), workers_.end(), finished), workers_.end());
}

void FirebaseSdk::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> completion) {
    Trace("CheckAndFixDependenciesAsync");
    // The lambda is mutable so that the completion can be moved out of it; the scheduler runs it
    // once.
    After(checkDelay_, [this, completion = std::move(completion)]() mutable {
        // Read when the delay ends, so a "check_status" change made while the check is waiting
        // still counts. A later check with another status does not take readiness back.
        const DependencyStatus status = checkStatus_;
        // Settled here, before the worker exists, so the worker only reads it.
        if (status == DependencyStatus::Available) appReady_.store(true);
        Trace("OnDependencyCheck", {{"status", DependencyStatusName(status)}});
        if constexpr (!port::kHasThreads) {
            // No threads to start: a blocking check completes in this step, as the joined
            // worker does; otherwise in a step of its own on the host's scheduler.
            if (checkBlocking_) {
                if (completion) completion(status);
            } else {
                After(0, [completion = std::move(completion), status] {
                    if (completion) completion(status);
                });
            }
            return;
        }
        JoinFinishedWorkers();
        // Shared between the worker and its entry in workers_, because the entry moves when the
        // vector grows or is compacted.
        auto done = std::make_shared<std::atomic<bool>>(false);
        std::thread worker([completion = std::move(completion), status, done] {
            if (completion) completion(status);
            done->store(true);
        });
        // Blocking holds the host's thread until the completion returns. Otherwise the thread is
        // kept, to be joined by a later check or by the destructor.
        if (checkBlocking_) {
            worker.join();
        } else {
            workers_.push_back({std::move(worker), std::move(done)});
        }
    });
}

const FirebaseApp* FirebaseSdk::DefaultInstance() const {
    return appReady_.load() ? &app_ : nullptr;
}

void FirebaseSdk::SetReportUncaughtExceptionsAsFatal(bool fatal) {
    Trace("SetReportUncaughtExceptionsAsFatal", {{"value", fatal}});
}

void FirebaseSdk::SetAnalyticsCollectionEnabled(bool enabled) {
    collectionEnabled_ = enabled;
    Trace("SetAnalyticsCollectionEnabled", {{"value", enabled}});
}

void FirebaseSdk::LogEvent(std::string_view name) {
    Log(name, {});
}

void FirebaseSdk::LogEvent(std::string_view name, std::string_view parameterName,
                           std::string_view value) {
    Log(name, {{std::string(parameterName), std::string(value)}});
}

void FirebaseSdk::LogEvent(std::string_view name,
                           const std::vector<FirebaseParameter>& parameters) {
    Log(name, parameters);
}

// Rule breaks and drops are only noted in the arguments; the event is recorded in full in either
// case.
void FirebaseSdk::Log(std::string_view name, const std::vector<FirebaseParameter>& parameters) {
    // Pairs in a list: the order of parameters is part of what was sent.
    nlohmann::json params = nlohmann::json::array();
    std::optional<std::string> problem;
    if (auto p = NameProblem(name)) problem = "event name " + *p;
    // Replaces a problem already found with the event name. The checks in the loop below only fill
    // in a problem when there is none yet, so the first bad parameter is the one named.
    if (parameters.size() > kMaxParameters) problem = "more than 25 parameters";
    for (const FirebaseParameter& p : parameters) {
        if (const auto* text = std::get_if<std::string>(&p.value)) {
            params.push_back({p.name, *text});
            if (!problem && text->size() > kMaxTextValueLength) {
                problem = "parameter " + p.name + " is longer than 100 characters";
            }
        } else {
            params.push_back({p.name, std::get<double>(p.value)});
        }
        if (!problem) {
            if (auto q = NameProblem(p.name)) problem = "parameter name '" + p.name + "' " + *q;
        }
    }
    nlohmann::json args = {{"name", name}};
    if (!parameters.empty()) args["params"] = std::move(params);
    if (problem) args["invalid"] = *problem;
    // Unresolved dependencies take precedence over disabled collection when both apply.
    if (!appReady_.load()) {
        args["dropped"] = "dependencies not resolved";
    } else if (!collectionEnabled_) {
        args["dropped"] = "collection disabled";
    }
    Trace("LogEvent", std::move(args));
}

}  // namespace sdk
