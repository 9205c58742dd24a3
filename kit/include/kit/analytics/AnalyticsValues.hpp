#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Archive.hpp"

namespace morvask {

// Event parameter values: text, numbers, bools, or null for "no value".
using AnalyticsValue = engine::Json;
// Named values with distinct names, in insertion order.
using AnalyticsDictionary = engine::Json::object_t;
// Named values as a caller lists them; a name may repeat, which a provider may refuse.
using AnalyticsParams = std::vector<std::pair<std::string, AnalyticsValue>>;

// An event kept until its provider is ready.
struct WaitingMessages {
    std::string eventMessage;
    std::optional<AnalyticsDictionary> data;  // absent: the event had no parameters
};

// The text form of a value: a text as it is, null as the empty text, anything else as JSON.
std::string AnalyticsValueText(const AnalyticsValue& value);

}  // namespace morvask
