#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace sdk {

// What the stand-ins need from their host. Every member is used on the host's main thread only:
// no stand-in records, schedules or draws a random number from another thread.
class SdkEnvironment {
  public:
    // Runs the callback once, `seconds` later. Callbacks due at the same moment must run in the
    // order they were scheduled; a delay of 0 may mean "next frame".
    using Scheduler = std::function<void(double seconds, std::function<void()> callback)>;
    // Seconds on the scheduler's clock (the ad countdown is read from it).
    using TimeSource = std::function<double()>;

    SdkEnvironment(Scheduler scheduler, TimeSource time, std::uint64_t seed = 1);
    virtual ~SdkEnvironment() = default;
    SdkEnvironment(const SdkEnvironment&) = delete;
    SdkEnvironment& operator=(const SdkEnvironment&) = delete;

    // The traffic sink: one call per received call or delivered callback. `args` never holds a
    // key that was handed to a stand-in (see AddSecret).
    virtual void Record(std::string_view sdk, std::string_view operation,
                        const nlohmann::json& args) = 0;
    // False while the sink keeps nothing: Trace then skips masking and Record.
    virtual bool Recording() const { return true; }

    // The line a sink writes: {"time", "sdk", "op", "args"}.
    nlohmann::json MakeLine(std::string_view sdk, std::string_view operation,
                            const nlohmann::json& args) const;

    void Schedule(double seconds, std::function<void()> callback) const;
    double Now() const;

    void Seed(std::uint64_t seed);
    // Uniform in [0, 1), the same sequence on every platform.
    double NextUniform();
    // Never for p <= 0, always for p >= 1; draws a number only in between.
    bool Chance(double probability);

    // A key handed to a stand-in. Recorded text is masked wherever it contains one, so a key
    // cannot reach the traffic even when a caller passes it where it does not belong.
    void AddSecret(std::string_view secret);
    // Masks secrets, then calls Record.
    void Trace(std::string_view sdk, std::string_view operation, nlohmann::json args);

  private:
    bool HasSecret(std::string_view text) const;
    bool Mask(std::string& text) const;
    void MaskAll(nlohmann::json& value) const;

    Scheduler scheduler_;
    TimeSource time_;
    std::uint64_t state_ = 0;
    std::vector<std::string> secrets_;
    std::size_t shortestSecret_ = std::numeric_limits<std::size_t>::max();
};

}  // namespace sdk
