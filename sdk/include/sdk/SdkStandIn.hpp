#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "sdk/SdkEnvironment.hpp"

namespace sdk {

// What every stand-in shares: its name in the traffic, its behaviour settings, and delayed work
// that is dropped when the stand-in is destroyed first.
class SdkStandIn {
  public:
    virtual ~SdkStandIn() = default;
    SdkStandIn(const SdkStandIn&) = delete;
    SdkStandIn& operator=(const SdkStandIn&) = delete;

    const std::string& Name() const { return name_; }

    // Changes one behaviour setting from its text form. False, with `error` set, for an unknown
    // setting or a value it does not accept; nothing changes then.
    bool Set(std::string_view setting, std::string_view value, std::string& error);
    // Every setting by name with its current value (null for actions).
    nlohmann::json Settings() const;

  protected:
    SdkStandIn(SdkEnvironment& env, std::string name);

    SdkEnvironment& Env() const { return env_; }
    void Trace(std::string_view operation, nlohmann::json args = nlohmann::json::object()) const;
    // Runs `fn` after `seconds` on the host's scheduler, unless this stand-in is gone by then.
    void After(double seconds, std::function<void()> fn) const;

    // `apply` parses and stores a value, or returns false and sets the error text.
    using Apply = std::function<bool(std::string_view value, std::string& error)>;
    void AddSetting(std::string name, Apply apply, std::function<nlohmann::json()> read);
    void AddNumber(std::string name, double& target, double min, double max);
    void AddBool(std::string name, bool& target);
    // A probability from 0 to 1; "true" and "false" mean 1 and 0.
    void AddProbability(std::string name, double& target);
    void AddChoice(std::string name, std::string& target, std::vector<std::string> allowed);

  private:
    struct Setting {
        std::string name;
        Apply apply;
        std::function<nlohmann::json()> read;
    };

    SdkEnvironment& env_;
    std::string name_;
    std::vector<Setting> settings_;
    // Delayed work holds a weak copy; it expires with the stand-in.
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

// Text to value, locale-independent; nothing for anything else.
std::optional<double> ParseNumber(std::string_view text);
std::optional<bool> ParseBool(std::string_view text);

}  // namespace sdk
