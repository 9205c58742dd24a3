#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "sdk/SdkEnvironment.hpp"

namespace morvask {

// The stand-in SDKs' traffic sink: every call they receive is one JSON line
// {"time", "sdk", "op", "args"}, appended to a file and kept for Take().
//
// Keys never reach a line: the environment masks every secret registered with AddSecret before
// Record sees the arguments. Lines go through a stdio buffer and reach the file at Flush() (once
// a frame) or when the buffer fills, so a crash loses at most the current frame's lines.
// Main thread only, like every member of the environment: a line is formatted inside the call
// that makes it, which stays cheap because the analytics service caps the sends of a frame.
class TrafficLog : public sdk::SdkEnvironment {
  public:
    // Lines kept for Take() when nobody takes them; older ones are dropped first.
    static constexpr std::size_t kMaxUntaken = 10000;
    // A file larger than this at start-up is moved to "<name>.1" and a new one begun.
    static constexpr std::uintmax_t kRotateBytes = 8u << 20;

    // `file` empty: lines are kept for Take() only.
    TrafficLog(Scheduler scheduler, TimeSource time, std::filesystem::path file,
               std::uint64_t seed = 1);
    ~TrafficLog() override;

    void Record(std::string_view sdk, std::string_view operation,
                const nlohmann::json& args) override;
    bool Recording() const override { return enabled_; }

    // The lines since the last call, oldest first. `dropped` receives how many were lost to
    // kMaxUntaken in between.
    std::vector<std::string> Take(std::size_t* dropped = nullptr);
    void Flush();

    // Off: calls are not recorded at all.
    void SetEnabled(bool on) { enabled_ = on; }
    bool Enabled() const { return enabled_; }
    const std::filesystem::path& File() const { return file_; }
    std::uint64_t Recorded() const { return recorded_; }

  private:
    void Open();

    std::filesystem::path file_;
    std::FILE* out_ = nullptr;
    bool openFailed_ = false;
    bool enabled_ = true;
    std::deque<std::string> untaken_;
    std::size_t dropped_ = 0;
    std::uint64_t recorded_ = 0;
};

}  // namespace morvask
