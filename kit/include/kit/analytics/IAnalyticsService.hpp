#pragma once

#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>

#include "engine/Handle.hpp"
#include "kit/SerializableDictionary.hpp"
#include "kit/analytics/AdRevenueData.hpp"
#include "kit/analytics/AnalyticsProviderType.hpp"
#include "kit/analytics/AnalyticsValues.hpp"
#include "kit/analytics/RevenueData.hpp"

namespace morvask {

class AnalyticsController;
class AnalyticsProvider;

using AnalyticsProviderMap =
    SerializableDictionary<AnalyticsProviderType, engine::Handle<AnalyticsProvider>>;

// What controllers and the game see of the analytics service. Each send goes to the first
// provider, in stored order, whose flags all lie within `providerType`, and answers its result.
class IAnalyticsService {
  public:
    virtual ~IAnalyticsService() = default;

    // A copy, in stored order.
    virtual AnalyticsProviderMap Providers() const = 0;

    // Null, with an error line, when no controller of class T is registered.
    template <class T>
    T* GetAnalyticsController() {
        return dynamic_cast<T*>(GetAnalyticsController(std::type_index(typeid(T))));
    }
    virtual AnalyticsController* GetAnalyticsController(std::type_index type) = 0;

    virtual bool SendEvent(AnalyticsProviderType providerType, const std::string& eventName) = 0;
    virtual bool SendEvent(AnalyticsProviderType providerType, const std::string& eventName,
                           const std::string& value) = 0;
    // The event eventName + "_" + value, or eventName alone when value is empty.
    virtual bool SendEventConcat(AnalyticsProviderType providerType, const std::string& eventName,
                                 const std::string& value) = 0;
    virtual bool SendEvent(AnalyticsProviderType providerType, const std::string& eventName,
                           const AnalyticsDictionary& values) = 0;
    virtual bool SendEvent(AnalyticsProviderType providerType, const std::string& eventName,
                           const AnalyticsParams& data) = 0;
    virtual bool SendAdRevenue(AnalyticsProviderType providerType, const std::string& eventName,
                               const AdRevenueData& revenue) = 0;
    // `values` may be null.
    virtual bool SendRevenue(AnalyticsProviderType providerType, const std::string& eventName,
                             const RevenueData& revenue, const AnalyticsDictionary* values) = 0;
};

// A class's name without its namespace, for log lines.
std::string ShortTypeName(const char* mangledName);

}  // namespace morvask
