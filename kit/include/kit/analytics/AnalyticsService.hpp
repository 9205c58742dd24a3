#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/GameObject.hpp"
#include "kit/analytics/AnalyticsController.hpp"
#include "kit/analytics/AnalyticsProvider.hpp"
#include "kit/analytics/IAnalyticsService.hpp"

namespace morvask {

// The kit's one entry point for analytics: forwards each send to one provider chosen by flags,
// logs the outcome, and hosts the analytics controllers. A scene component that survives loads;
// the first one registers, later copies destroy their own object.
//
// A provider that throws is caught here: the failure is logged as an error and the send answers
// false, so no provider fault reaches gameplay code.
//
// A frame hands at most kSendsPerFrame sends to the providers, so a burst cannot stall it. Later
// sends of that frame wait in a queue and answer false (not at the SDK yet, as a provider's
// postponed event does); they go out in the order sent at the start of the following frames,
// each frame again up to the budget, and their log lines are written then. While anything
// waits, every new send joins the end of the queue. Pause, quit and destruction deliver all that
// waits at once.
class AnalyticsService : public engine::Component, public IAnalyticsService {
  public:
    RR_COMPONENT(AnalyticsService)
    static constexpr const char* SEPARATOR = "_";
    static constexpr const char* kLogPrefix = "[MorvaskMaster Analytics] ";
    // Far above what play sends in a frame; at the providers' cost with the traffic log on, a
    // few milliseconds.
    static constexpr int kSendsPerFrame = 2000;

    // The current engine's registered service. When none is registered, the first one in the
    // loaded scenes is registered (not initialised) and the others' objects are destroyed; null
    // when there is none.
    static AnalyticsService* Instance();

    AnalyticsProviderMap Providers() const override;
    using IAnalyticsService::GetAnalyticsController;
    AnalyticsController* GetAnalyticsController(std::type_index type) override;

    bool SendEvent(AnalyticsProviderType providerType, const std::string& eventName) override;
    bool SendEvent(AnalyticsProviderType providerType, const std::string& eventName,
                   const std::string& value) override;
    bool SendEventConcat(AnalyticsProviderType providerType, const std::string& eventName,
                         const std::string& value) override;
    bool SendEvent(AnalyticsProviderType providerType, const std::string& eventName,
                   const AnalyticsDictionary& values) override;
    bool SendEvent(AnalyticsProviderType providerType, const std::string& eventName,
                   const AnalyticsParams& data) override;
    bool SendAdRevenue(AnalyticsProviderType providerType, const std::string& eventName,
                       const AdRevenueData& revenue) override;
    bool SendRevenue(AnalyticsProviderType providerType, const std::string& eventName,
                     const RevenueData& revenue, const AnalyticsDictionary* values) override;

    // Exact key lookup; false when absent or when its provider no longer exists.
    bool TryGetProvider(AnalyticsProviderType type, AnalyticsProvider*& provider) const;
    std::string ConcatEventName(const std::string& eventName, const std::string& value);

    bool IsInitialized() const { return isInitialized; }
    bool IsLogging() const { return isLogging; }

    // Sends waiting for a later frame's budget.
    std::size_t QueuedCount() const { return queued.size(); }
    // Delivers every waiting send now, whatever the frame's budget (a reader of the traffic
    // wants all of it).
    void Flush();

    void Serialize(engine::Archive& a) override;

    // Scene data.
    AnalyticsProviderMap analyticsProviders;
    std::vector<engine::Handle<AnalyticsController>> controllers;

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

  private:
    // A send kept for a later frame, with copies of its arguments.
    struct QueuedSend {
        enum class Kind : std::uint8_t { Name, Value, Values, Params, AdRevenue, Revenue };
        struct RevenueArgs {
            RevenueData revenue;
            std::optional<AnalyticsDictionary> values;
        };
        // Apart from the names, so the common forms stay small.
        using Payload =
            std::variant<AnalyticsDictionary, AnalyticsParams, AdRevenueData, RevenueArgs>;

        Kind kind = Kind::Name;
        AnalyticsProviderType type = AnalyticsProviderType::None;
        std::string eventName;
        std::string value;
        std::unique_ptr<Payload> payload;
    };

    void Initialize();
    // Live providers in stored order.
    template <class Visit>
    void ForEachProvider(Visit&& visit) const;
    // Starts the count afresh in a new frame; false once the frame's sends are used up.
    bool BudgetLeft();
    // True when the send may go to its provider now; counts it against the frame's budget.
    bool Admit();
    bool Queue(QueuedSend send);
    // Oldest first, up to the frame's budget unless `all`.
    void DeliverQueued(bool all);
    void Deliver(const QueuedSend& send);

    bool DeliverEvent(AnalyticsProviderType providerType, const std::string& eventName);
    bool DeliverEvent(AnalyticsProviderType providerType, const std::string& eventName,
                      const std::string& value);
    bool DeliverEvent(AnalyticsProviderType providerType, const std::string& eventName,
                      const AnalyticsDictionary& values);
    bool DeliverEvent(AnalyticsProviderType providerType, const std::string& eventName,
                      const AnalyticsParams& data);
    bool DeliverAdRevenue(AnalyticsProviderType providerType, const std::string& eventName,
                          const AdRevenueData& revenue);
    bool DeliverRevenue(AnalyticsProviderType providerType, const std::string& eventName,
                        const RevenueData& revenue, const AnalyticsDictionary* values);
    // The first qualifying provider, or null.
    AnalyticsProvider* Find(AnalyticsProviderType providerType) const;
    // Runs `send` on the chosen provider, catching its failure.
    template <class Send>
    bool Dispatch(AnalyticsProvider* provider, const std::string& eventName, Send&& send);
    void Write(const std::string& line) const;

    std::string stringBuilder;
    std::unordered_map<std::type_index, engine::Handle<AnalyticsController>> controllersDictionary;
    bool isLogging = false;
    bool isInitialized = false;

    std::deque<QueuedSend> queued;
    std::int64_t budgetFrame = -1;
    int sentThisFrame = 0;
    bool delivering = false;
};

}  // namespace morvask
