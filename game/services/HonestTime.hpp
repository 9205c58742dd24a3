#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Clock.hpp"

namespace engine {
class Engine;
class PlayerPrefs;
}  // namespace engine

namespace game {

// The date and time every reward reads: the wall clock, except that it never runs backwards.
//
// A stored mark holds the latest moment given out (in this run or an earlier one). While the wall
// clock is at or past the mark, the wall clock is the answer, so moving it forwards is believed
// (each reward caps what that is worth). While it is behind the mark — moved back by the player —
// time runs on from the mark at the rate of the process's monotonic clock, so a moment already
// reached is never reached again: nothing earned is locked away and nothing is paid twice. The
// mark is stored at the first reading, at every stamp, at least once a minute of progress and at
// pause, focus loss and quit, so a restart (the monotonic clock starting again at 0) keeps it.
class HonestTime {
  public:
    static constexpr const char* MarkKey = "honest_time_mark";

    using WallSource = std::function<engine::WallTime()>;
    // Seconds that only go forward within one run of the process.
    using MonotonicSource = std::function<double()>;
    HonestTime(WallSource wall, MonotonicSource monotonic, engine::PlayerPrefs& prefs);

    // The engine's instance: its wall clock, its real time since start and its store.
    static HonestTime& Of(engine::Engine& engine);

    engine::WallTime Now();
    // True when the last reading found the wall clock behind the mark.
    bool WallClockBehind() const { return _behind; }
    // Writes the mark now (the engine's pause, focus loss and quit call it).
    void Persist();

    // Writes Now() under `key` as ISO-8601 UTC text, with the mark, in one store transaction.
    void Stamp(std::string_view key);
    // The moment stored under `key`; nothing when missing or when the text does not parse.
    static std::optional<engine::WallTime> Read(engine::PlayerPrefs& prefs, std::string_view key);
    // Seconds from the moment under `key` to Now(), never negative; nothing without a moment.
    std::optional<double> SecondsSince(std::string_view key);

  private:
    void Load(double monotonic);

    WallSource _wall;
    MonotonicSource _monotonic;
    engine::PlayerPrefs& _prefs;
    bool _loaded = false;
    bool _behind = false;
    std::optional<engine::WallTime> _mark;
    std::optional<engine::WallTime> _stored;  // the mark as last written
    double _monotonicAtMark = 0;
};

}  // namespace game
