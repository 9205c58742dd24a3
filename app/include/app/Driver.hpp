#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Game.hpp"
#include "app/Words.hpp"
#include "engine/Engine.hpp"

namespace app {

// A wall clock the driver can move: the system time plus an offset. It stays within the dates
// the store can write and read back (engine::kEarliestWallTime to kLatestWallTime).
class DriverClock : public engine::WallClock {
  public:
    engine::WallTime Now() const override;
    // False, leaving the clock as it was, for a time outside that range.
    bool Set(engine::WallTime t);
    bool Advance(long long seconds);

  private:
    std::chrono::seconds offset_{0};
};

// The headless driver: one command a line in, one JSON object a line out.
class Driver {
  public:
    // Arguments after the command word; `rest` is the whole remainder of the line.
    class Args {
      public:
        explicit Args(const Words& line);
        std::vector<std::string> words;
        std::string rest;
        // The line from argument i to its end.
        std::string From(size_t i) const { return line_.From(i + 1); }

      private:
        const Words& line_;
    };
    using Handler = std::function<engine::Json(const Args&)>;

    Driver(game::Game& game, std::shared_ptr<DriverClock> clock);

    engine::Json Execute(const std::string& line);
    // One input line as the session answers it: its answer as one line of JSON text, or nothing
    // for a blank line or a comment ('#').
    std::optional<std::string> AnswerLine(const std::string& line);
    // Commands other layers add (ads, sdk, autoplay, input, mixer, traffic).
    void SetCommand(const std::string& name, Handler handler);
    // Runs after every frame the driver runs (a window draws it).
    void SetFrameHook(std::function<void()> hook) { frameHook_ = std::move(hook); }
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
    // The frames run: fewer than asked once the game quits or its level fails to load.
    int64_t RunFrames(int64_t frames);
    // The answer to a command that asked for `frames` frames of game time.
    engine::Json Advance(int64_t frames);
    game::Game& game_;
    std::shared_ptr<DriverClock> clock_;
    std::map<std::string, Handler> commands_;
    std::vector<std::function<void(engine::GameObject&, engine::Json&)>> describers_;
    std::function<void()> frameHook_;
    bool finished_ = false;
    bool frameFailed_ = false;
};

// A headless game with its driver and the driver's clock, not yet booted; the driver knows every
// command, autoplay included.
struct HeadlessSession {
    explicit HeadlessSession(const struct Options& options);
    std::shared_ptr<DriverClock> clock;
    game::Game game;
    Driver driver;
};

// The driver's "autoplay on|off", which the headless session and the page share.
void AddAutoplayCommand(Driver& driver, engine::Engine& e);

// Runs a headless session from the options; returns the process exit code.
int RunHeadless(const struct Options& options, std::istream& in, std::ostream& out);
// Runs the game in a window; false in `opened` when no window could be opened.
int RunWindow(const struct Options& options, bool& opened);
game::GameOptions MakeGameOptions(const struct Options& options,
                                  std::shared_ptr<engine::WallClock> clock, bool headless);

}  // namespace app
