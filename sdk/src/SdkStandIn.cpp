#include "sdk/SdkStandIn.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

#include "port/FloatChars.hpp"

namespace sdk {

// The driver's number rule: what std::from_chars reads, all of the text, finite.
std::optional<double> ParseNumber(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = port::FromChars(text.data(), end, value);
    // Requiring ptr to reach the end rejects trailing text such as "12x", and the finite check
    // turns away infinities and NaN.
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Matching is exact and case-sensitive: "on" gives true, but "On" gives no value, which callers
// must tell apart from false.
std::optional<bool> ParseBool(std::string_view text) {
    static constexpr std::string_view kTrue[] = {"true", "on", "yes", "1"};
    static constexpr std::string_view kFalse[] = {"false", "off", "no", "0"};
    if (std::find(std::begin(kTrue), std::end(kTrue), text) != std::end(kTrue)) return true;
    if (std::find(std::begin(kFalse), std::end(kFalse), text) != std::end(kFalse)) return false;
    return std::nullopt;
}

SdkStandIn::SdkStandIn(SdkEnvironment& env, std::string name) : env_(env), name_(std::move(name)) {}

bool SdkStandIn::Set(std::string_view setting, std::string_view value, std::string& error) {
    for (const Setting& s : settings_) {
        if (s.name == setting) {
            if (s.apply(value, error)) return true;
            // The handler says only what was wrong. With the names put in front it reads, for
            // example, "store latency: takes a number from 0.0 to 3600.0, not 'x'".
            error = name_ + " " + s.name + ": " + error;
            return false;
        }
    }
    error = name_ + " has no setting '" + std::string(setting) + "'; it has:";
    for (const Setting& s : settings_) error += " " + s.name;
    if (settings_.empty()) error += " none";
    return false;
}

nlohmann::json SdkStandIn::Settings() const {
    nlohmann::json out = nlohmann::json::object();
    // A setting without a reader, such as one that only triggers an action, shows as null.
    for (const Setting& s : settings_) out[s.name] = s.read ? s.read() : nlohmann::json();
    return out;
}

void SdkStandIn::Trace(std::string_view operation, nlohmann::json args) const {
    env_.Trace(name_, operation, std::move(args));
}

void SdkStandIn::After(double seconds, std::function<void()> fn) const {
    env_.Schedule(seconds, [alive = std::weak_ptr<char>(alive_), fn = std::move(fn)] {
        if (!alive.expired()) fn();
    });
}

void SdkStandIn::AddSetting(std::string name, Apply apply, std::function<nlohmann::json()> read) {
    settings_.push_back({std::move(name), std::move(apply), std::move(read)});
}

void SdkStandIn::AddNumber(std::string name, double& target, double min, double max) {
    AddSetting(
        std::move(name),
        [&target, min, max](std::string_view text, std::string& error) {
            const auto v = ParseNumber(text);
            // Both bounds are allowed values, and a refusal leaves target as it was.
            if (!v || *v < min || *v > max) {
                error = "takes a number from " + nlohmann::json(min).dump() + " to " +
                        nlohmann::json(max).dump() + ", not '" + std::string(text) + "'";
                return false;
            }
            target = *v;
            return true;
        },
        [&target] { return nlohmann::json(target); });
}

void SdkStandIn::AddBool(std::string name, bool& target) {
    AddSetting(
        std::move(name),
        [&target](std::string_view text, std::string& error) {
            const auto v = ParseBool(text);
            if (!v) {
                error = "takes true or false, not '" + std::string(text) + "'";
                return false;
            }
            target = *v;
            return true;
        },
        [&target] { return nlohmann::json(target); });
}

void SdkStandIn::AddProbability(std::string name, double& target) {
    AddSetting(
        std::move(name),
        [&target](std::string_view text, std::string& error) {
            std::optional<double> v;
            // Words are tried before numbers: "on" becomes 1.0, while "0.25" is no word and goes
            // on to ParseNumber.
            if (const auto b = ParseBool(text)) v = *b ? 1.0 : 0.0;
            if (!v) v = ParseNumber(text);
            if (!v || *v < 0.0 || *v > 1.0) {
                error = "takes a probability from 0 to 1 (or true/false), not '" +
                        std::string(text) + "'";
                return false;
            }
            target = *v;
            return true;
        },
        [&target] { return nlohmann::json(target); });
}

void SdkStandIn::AddChoice(std::string name, std::string& target,
                           std::vector<std::string> allowed) {
    std::string list;
    // Built before allowed is moved into the handler below, which would leave nothing dependable
    // to list.
    for (const std::string& a : allowed) list += (list.empty() ? "" : ", ") + a;
    AddSetting(
        std::move(name),
        [&target, allowed = std::move(allowed), list](std::string_view text, std::string& error) {
            if (std::find(allowed.begin(), allowed.end(), text) == allowed.end()) {
                error = "takes one of " + list + ", not '" + std::string(text) + "'";
                return false;
            }
            target = std::string(text);
            return true;
        },
        [&target] { return nlohmann::json(target); });
}

}  // namespace sdk
