#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/AutoplayStrategy.hpp"
#include "engine/Engine.hpp"

namespace game {
class Game;
class LevelContext;
class OpenEquipmentPanel;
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
    int upgradesBought = 0;
    int64_t goldSpent = 0;
    int itemsReceived = 0;
    // The longest stretch of game time in which the castle lost no health and nothing was bought.
    double longestStall = 0;
    std::string strategy;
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
    Strategy strategy = Strategy::Greedy;
    // Seconds of game time between two decisions.
    float decisionPeriod = 0.25f;

    // The level being played, or the last one.
    const LevelSummary& Current() const { return current_; }
    // Every level won while enabled, in order, each once its chest is closed.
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
    void Progress();
    // Moves the finger one step towards `want`: a tap on the site, then a tap on the panel's buy
    // button, or a press held on the upgrade button while the upgrades are still wanted.
    void Reach(const std::optional<Purchase>& want, int64_t gold);
    // Closes (or claims) the first window that covers the field; false when none does.
    bool CloseWindows();
    // Taps what a running guided step points at; true when it did.
    bool FollowTutor();
    // A screen point with only the tap catcher over the field and no site within reach: where a
    // person taps to close a panel.
    std::optional<engine::Vec2> EmptyGround();
    // Items in the inventory, all entries together.
    int InventoryTotal() const;

    std::map<const game::Enemie*, engine::Subscription> enemyDeaths_;
    double lastProgress_ = 0;
    double castleHealth_ = -1;
    int itemsAtWin_ = 0;
    bool reported_ = true;
    bool triedAdChest_ = false;
    bool dressed_ = false;  // this level's equipment is merged and worn
    engine::Handle<game::OpenEquipmentPanel> newEquipment_;
    // Windows that may cover the field, each with the button that closes or claims it.
    std::vector<std::pair<engine::Handle<engine::GameObject>, engine::Handle<engine::GameObject>>>
        windows_;
    int lastLevels_ = -1, lastOrdered_ = -1;
    int64_t startGold_ = -1;
    enum class Hand { Idle, Opening, Holding };
    struct {
        Hand state = Hand::Idle;
        engine::Handle<game::Building> site;
        bool upgrade = false;
        double since = 0;
    } hand_;
    // Game seconds a tapped site's panel may take to show.
    static constexpr double kPanelPatience = 3;
    double adTapped_ = 0;
    // Game seconds an advertisement may take before the free chest is taken instead.
    static constexpr double kAdPatience = 40;
    std::vector<engine::Handle<game::Building>> sites_;
    std::vector<engine::Handle<game::Barrack>> barracks_;  // of the sites, cast once
    engine::Handle<game::WinPanel> winPanel_;
};

// Exit code of a session whose frame threw: everything is checked at load, so this is a fault
// of the game, and the half-run frame is never continued.
constexpr int kPlayFrameFailed = 4;
// A level that no autoplay wins in this much game time counts as lost.
constexpr double kLevelTimeLimit = 3600;

// Plays `levels` levels from the stored progress with the autoplay on, handing each level's
// summary to `done` when it is won, or lost at the time limit. 0 when every level was won; 1
// when one was not, 3 when a load failed, kPlayFrameFailed when a frame threw.
int PlayLevels(game::Game& game, int levels, const std::function<void(const LevelSummary&)>& done);

// Every strategy on each of the first `levels` levels, `seeds` campaigns each from a fresh data
// folder, as a table on `out`. 0 when every campaign won every level.
int RunBalance(const struct Options& options, std::ostream& out);

}  // namespace app
