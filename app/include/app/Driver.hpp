#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "Game.hpp"
#include "engine/Engine.hpp"

namespace app {

// A wall clock the driver can move: the system time plus an offset.
class DriverClock : public engine::WallClock {
  public:
    engine::WallTime Now() const override;
    void Set(engine::WallTime t);
    void Advance(std::chrono::seconds s) { offset_ += s; }

  private:
    std::chrono::seconds offset_{0};
};

// The headless driver: one command a line in, one JSON object a line out.
class Driver {
  public:
    // Arguments after the command word; `rest` is the whole remainder of the line.
    struct Args {
        std::vector<std::string> words;
        std::string rest;
    };
    using Handler = std::function<engine::Json(const Args&)>;

    Driver(game::Game& game, std::shared_ptr<DriverClock> clock);

    engine::Json Execute(const std::string& line);
    // Commands other layers add (ads, sdk, autoplay, input, mixer, traffic).
    void SetCommand(const std::string& name, Handler handler);
    bool finished() const { return finished_; }
    // A frame threw: it stopped half-run, so nothing may run after it.
    bool frameFailed() const { return frameFailed_; }

    static engine::Json Ok();
    static engine::Json Error(const std::string& message);
    // The driver's view of one object, as `get` answers.
    engine::Json Describe(engine::GameObject& object) const;
    // Extra fields a widget adds to `get` (text, value).
    void AddDescriber(std::function<void(engine::GameObject&, engine::Json&)> describer) {
        describers_.push_back(std::move(describer));
    }

  private:
    void RunFrames(int64_t frames);
    game::Game& game_;
    std::shared_ptr<DriverClock> clock_;
    std::map<std::string, Handler> commands_;
    std::vector<std::function<void(engine::GameObject&, engine::Json&)>> describers_;
    bool finished_ = false;
    bool frameFailed_ = false;
};

// Runs a headless session from the options; returns the process exit code.
int RunHeadless(const struct Options& options, std::istream& in, std::ostream& out);
// Runs the game in a window; false in `opened` when no window could be opened.
int RunWindow(const struct Options& options, bool& opened);
game::GameOptions MakeGameOptions(const struct Options& options,
                                  std::shared_ptr<engine::WallClock> clock, bool headless);

}  // namespace app
