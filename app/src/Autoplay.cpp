#include "app/Autoplay.hpp"

#include "app/StateHash.hpp"

#include <algorithm>

#include "battle/BattleManager.hpp"
#include "battle/Enemie.hpp"
#include "buildings/Barrack.hpp"
#include "buildings/Building.hpp"
#include "engine/ui/EventSystem.hpp"
#include "equipment/BoxOpenCanvas.hpp"
#include "foundation/Currency.hpp"
#include "foundation/LevelContext.hpp"
#include "meta/WinPanel.hpp"

namespace app {

engine::Json LevelSummary::ToJson() const {
    return engine::Json{{"level", level},
                        {"won", won},
                        {"gameTime", engine::ShortestDouble(float(gameTime))},
                        {"goldEarned", goldEarned},
                        {"warriorsSummoned", warriorsSummoned},
                        {"enemiesKilled", enemiesKilled},
                        {"buildingsBought", buildingsBought},
                        {"hash", hash}};
}

namespace {
template <class T>
std::vector<T*> AllOf(engine::Scene& scene) {
    std::vector<T*> out;
    for (auto& root : scene.roots())
        for (T* t : root->GetComponentsInChildren<T>()) out.push_back(t);
    return out;
}
}  // namespace

void AutoplayModule::Enter(engine::Scene& scene) {
    level_ = &scene;
    current_ = LevelSummary{};
    current_.level = scene.name();
    startTime_ = engine_.time.time;
    nextDecision_ = startTime_;
    goldAdded_.Reset();
    gold_.Reset();
    enemyDeaths_.clear();
    // The sites are part of the level; they are looked up once.
    sites_.clear();
    barracks_.clear();
    for (game::Building* b : AllOf<game::Building>(scene)) {
        sites_.emplace_back(b);
        if (auto* barrack = dynamic_cast<game::Barrack*>(b)) barracks_.emplace_back(barrack);
    }
    // Hidden until the win.
    winPanel_ = {};
    for (auto& root : scene.roots())
        for (game::WinPanel* panel : root->GetComponentsInChildren<game::WinPanel>(true))
            if (!winPanel_) winPanel_ = engine::Handle<game::WinPanel>(panel);
}

void AutoplayModule::OnUpdate() {
    if (!enabled) return;
    // Every level scene holds a resolved context; no context, no level.
    game::LevelContext* context = game::LevelContext::Active();
    engine::Scene* scene = engine_.scenes.activeScene();
    if (!context || !scene) {
        level_ = nullptr;
        return;
    }
    if (scene != level_) Enter(*scene);
    context_ = context;
    Track();
    if (engine_.time.time < nextDecision_) return;
    nextDecision_ = engine_.time.time + decisionPeriod;
    if (current_.won)
        Claim();
    else
        Decide();
}

void AutoplayModule::Track() {
    // The wallet appears with the scene; its additions are the gold earned.
    game::LevelContext* level = context_.Get();
    if (!level) return;
    if (!gold_) {
        auto& gold = level->Piece<game::GoldCurrency>();
        gold_ = engine::Handle<engine::Component>(&gold);
        goldAdded_ = gold.Added.Subscribe([this](int64_t count) {
            if (!current_.won) current_.goldEarned += count;
        });
    }
    game::BattleManager* battle = &level->Piece<game::BattleManager>();
    // Pooled enemies come back registered again; each object is counted through one token.
    for (game::Enemie* e : battle->Enemies()) {
        engine::Subscription& death = enemyDeaths_[e];
        // Inactive also when a new enemy took the address of a destroyed one.
        if (!death.Active())
            death = e->Died.Subscribe([this](game::Enemie*) {
                if (!current_.won) ++current_.enemiesKilled;
            });
    }
    int summoned = 0;
    for (const auto& b : barracks_)
        if (b) summoned += b->GetSummonedCount();
    if (!current_.won) current_.warriorsSummoned = summoned;
    if (!current_.won) current_.gameTime = engine_.time.time - startTime_;
    if (battle->IsEndGame() && !current_.won) {
        current_.won = true;
        current_.hash = HashText(BattleStateHash(engine_));
        won_.push_back(current_);
    }
}

void AutoplayModule::Decide() {
    game::LevelContext* level = context_.Get();
    if (!level) return;
    game::GoldCurrency* gold = &level->Piece<game::GoldCurrency>();
    game::BattleManager* battle = &level->Piece<game::BattleManager>();
    if (battle->IsEndGame()) return;
    // The cheapest site that the gold can build; barracks before towers at the same price.
    game::Building* pick = nullptr;
    for (const auto& site : sites_) {
        game::Building* b = site.Get();
        if (!b || !b->CanBuy(gold->Value())) continue;
        if (!pick || b->GetPriceOpen() < pick->GetPriceOpen()) pick = b;
    }
    if (pick && pick->Buy(*gold)) ++current_.buildingsBought;
}

void AutoplayModule::Claim() {
    game::WinPanel* panel = winPanel_.Get();
    if (!panel || panel->IsLeaving()) return;
    auto& ui = engine_.Module<engine::EventSystem>();
    game::BoxOpenCanvas* chest = panel->GetBoxOpenCanvas();
    if (chest && chest->IsOpen()) {
        if (engine::GameObject* area = chest->ChestArea()) ui.TapObject(*area);
        return;
    }
    engine::GameObject* button = panel->FreeBoxButton();
    // The buttons appear a moment after the panel.
    if (button && button->activeInHierarchy()) ui.TapObject(*button);
}

}  // namespace app
