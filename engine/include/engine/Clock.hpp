#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

using WallTime = std::chrono::sys_seconds;

// The only way the game reads the date and time, so tests can move it.
class WallClock {
  public:
    virtual ~WallClock() = default;
    virtual WallTime Now() const = 0;
};

class SystemWallClock : public WallClock {
  public:
    WallTime Now() const override;
};

class ManualWallClock : public WallClock {
  public:
    explicit ManualWallClock(WallTime start) : now_(start) {}
    WallTime Now() const override { return now_; }
    void Set(WallTime t) { now_ = t; }
    void Advance(std::chrono::seconds s) { now_ += s; }

  private:
    WallTime now_;
};

// "2026-12-23T09:36:45Z"; parsing accepts exactly that form and returns nothing otherwise.
std::string FormatIso8601(WallTime t);
std::optional<WallTime> ParseIso8601(std::string_view text);

// The times that text reads back: the years 0000 to 9999. The store keeps dates as that text,
// so a clock that leaves the range writes dates nothing can read again.
inline constexpr WallTime kEarliestWallTime{std::chrono::sys_days{std::chrono::year{0} / 1 / 1}};
inline constexpr WallTime kLatestWallTime{std::chrono::sys_days{std::chrono::year{9999} / 12 / 31} +
                                          std::chrono::seconds{86399}};
// `t` moved by `seconds`, or nothing when the result leaves that range; never overflows.
std::optional<WallTime> MoveWithinIsoRange(WallTime t, long long seconds);

// Game time, advanced only by the frame loop.
class Time {
  public:
    float time = 0;       // scaled seconds since start
    float deltaTime = 0;  // scaled frame time
    float unscaledTime = 0;
    float unscaledDeltaTime = 0;
    double realtimeSinceStartup = 0;
    float fixedDeltaTime = 0.02f;
    float fixedTime = 0;
    float timeScale = 1;
    int64_t frameCount = 0;
    int targetFrameRate = -1;
    // Game frames per display frame (a game-speed setting). Each keeps its length, so a run at
    // any speed steps through exactly the same frames; only the wall time shrinks.
    int speed = 1;
    bool inFixedStep = false;
};

}  // namespace engine
