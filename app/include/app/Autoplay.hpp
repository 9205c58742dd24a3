#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/Engine.hpp"

namespace game {
class LevelContext;
class WinPanel;
class Barrack;
class Building;
class Enemie;
}  // namespace game

namespace app {

// What one autoplayed level came to.
struct LevelSummary {
    std::string level;
    bool won = false;
    double gameTime = 0;  // seconds from the level's start to the win (or to now)
    int64_t goldEarned = 0;
    int warriorsSummoned = 0;
    int enemiesKilled = 0;
    int buildingsBought = 0;
    std::string hash;  // BattleStateHash at the win, or when the summary was taken
    engine::Json ToJson() const;
};

// A built-in player: buys what the gold allows through the buildings' own operations and keeps
// score; after a win it takes the free chest and taps through it, as a player would. It acts in the
// frame loop after the scripts, so it sees every level the game loads.
class AutoplayModule : public engine::FrameModule {
  public:
    explicit AutoplayModule(engine::Engine& engine) : engine_(engine) {}

    bool enabled = false;
    // Seconds of game time between two decisions.
    float decisionPeriod = 0.25f;

    // The level being played, or the last one.
    const LevelSummary& Current() const { return current_; }
    // Every level won while enabled, in order.
    const std::vector<LevelSummary>& Won() const { return won_; }
    bool InLevel() const { return level_ != nullptr; }

    void OnUpdate() override;

  private:
    void Enter(engine::Scene& scene);
    void Track();
    void Decide();
    // After a win: the free chest through the interface, tapped until it closes.
    void Claim();

    engine::Engine& engine_;
    engine::Scene* level_ = nullptr;
    engine::Handle<game::LevelContext> context_;  // the level's, while one is active
    LevelSummary current_;
    std::vector<LevelSummary> won_;
    double startTime_ = 0;
    double nextDecision_ = 0;
    engine::Subscription goldAdded_;
    engine::Handle<engine::Component> gold_;
    std::map<const game::Enemie*, engine::Subscription> enemyDeaths_;
    std::vector<engine::Handle<game::Building>> sites_;
    std::vector<engine::Handle<game::Barrack>> barracks_;  // of the sites, cast once
    engine::Handle<game::WinPanel> winPanel_;
};

}  // namespace app
