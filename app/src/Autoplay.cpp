#include "app/Autoplay.hpp"

#include "app/StateHash.hpp"

#include <algorithm>
#include <cmath>

#include "battle/BattleManager.hpp"
#include "battle/Enemie.hpp"
#include "battle/EnemyCastle.hpp"
#include "buildings/Barrack.hpp"
#include "buildings/Building.hpp"
#include "buildings/ClickPanel.hpp"
#include "buildings/OpenBuildingPanel.hpp"
#include "buildings/UpgradeBuildingPanel.hpp"
#include "buildings/WorldTapRouter.hpp"
#include "engine/Camera.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/RectTransform.hpp"
#include "equipment/BoxOpenCanvas.hpp"
#include "equipment/Equipment.hpp"
#include "equipment/EquipmentPanel.hpp"
#include "equipment/Inventory.hpp"
#include "equipment/OpenEquipmentPanel.hpp"
#include "foundation/Currency.hpp"
#include "foundation/LevelContext.hpp"
#include "foundation/Saves.hpp"
#include "meta/WinPanel.hpp"
#include "services/AdsManager.hpp"
#include "tutors/TutorStep.hpp"

namespace app {

engine::Json LevelSummary::ToJson() const {
    return engine::Json{{"level", level},
                        {"won", won},
                        {"gameTime", engine::ShortestDouble(float(gameTime))},
                        {"goldEarned", goldEarned},
                        {"warriorsSummoned", warriorsSummoned},
                        {"enemiesKilled", enemiesKilled},
                        {"buildingsBought", buildingsBought},
                        {"upgradesBought", upgradesBought},
                        {"goldSpent", goldSpent},
                        {"itemsReceived", itemsReceived},
                        {"longestStall", engine::ShortestDouble(float(longestStall))},
                        {"strategy", strategy},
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

// The first of a kind in the scene, active or hidden.
template <class T>
engine::Handle<T> FirstOf(engine::Scene& scene) {
    for (auto& root : scene.roots())
        for (T* t : root->GetComponentsInChildren<T>(true)) return engine::Handle<T>(t);
    return {};
}

// The windows that may cover the field, and the button a person closes (or claims) each with.
struct CoveringWindow {
    const char* window;
    const char* button;
};
constexpr CoveringWindow kCoveringWindows[] = {
    {"Canvas/GoldBonus/Window", "Canvas/GoldBonus/Window/Panel/Close"},
    {"Canvas/OfflineReward/Window", "Canvas/OfflineReward/Window/Panel/Claim"},
    {"Canvas/UpgradeScreen/AdOffer", "Canvas/UpgradeScreen/AdOffer/Panel/Close"},
    {"Canvas/UpgradeScreen/Window", "Canvas/UpgradeScreen/Window/Panel/Close"},
    {"Canvas/SettingsScreen/Window", "Canvas/SettingsScreen/Window/Panel/Close"},
    {"Canvas/DebugPanel/Window", "Canvas/DebugPanel/Window/Panel/Close"},
    // The bottom bar's screens go back to the battle through its battle tab.
    {"Canvas/StoreScreen/Window", "BottomBar/BattleTab"},
    {"Canvas/EquipmentScreen/Window", "BottomBar/BattleTab"},
};
}  // namespace

void AutoplayModule::Enter(engine::Scene& scene) {
    level_ = &scene;
    current_ = LevelSummary{};
    current_.level = scene.name();
    current_.strategy = StrategyName(strategy);
    startTime_ = engine_.time.time;
    lastProgress_ = startTime_;
    castleHealth_ = -1;
    dressed_ = false;
    lastLevels_ = lastOrdered_ = -1;
    startGold_ = -1;
    hand_ = {};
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
    newEquipment_ = FirstOf<game::OpenEquipmentPanel>(scene);
    winPanel_ = FirstOf<game::WinPanel>(scene);  // hidden until the win
    // The covering windows are part of the level too; a level may lack some.
    windows_.clear();
    for (const CoveringWindow& w : kCoveringWindows)
        if (engine::GameObject* window = engine_.Find(w.window))
            windows_.push_back({window, engine_.Find(w.button)});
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
    if (const game::EnemyCastle* castle = battle->GetEnemyCastle()) {
        if (castleHealth_ >= 0 && castle->Health() < castleHealth_) Progress();
        castleHealth_ = castle->Health();
    }
    // Purchases as the sites show them: a site ordered, a level raised.
    int levels = 0, ordered = 0;
    for (const auto& site : sites_)
        if (const game::Building* b = site.Get()) {
            levels += b->Lvl();
            ordered += b->GetIsBuilding() || b->GetIsOpen();
        }
    if (!current_.won && lastLevels_ >= 0) {
        if (levels > lastLevels_ || ordered > lastOrdered_) Progress();
        current_.upgradesBought += std::max(0, levels - lastLevels_);
        current_.buildingsBought += std::max(0, ordered - lastOrdered_);
    }
    lastLevels_ = levels;
    lastOrdered_ = ordered;
    const int64_t goldNow = level->Piece<game::GoldCurrency>().Value();
    if (startGold_ < 0) startGold_ = goldNow;
    if (!current_.won) current_.goldSpent = current_.goldEarned + startGold_ - goldNow;
    if (!current_.won)
        current_.longestStall = std::max(current_.longestStall, engine_.time.time - lastProgress_);
    if (battle->IsEndGame() && !current_.won) {
        if (hand_.state == Hand::Holding) engine_.Module<engine::EventSystem>().Release();
        hand_ = {};
        current_.won = true;
        current_.hash = HashText(BattleStateHash(engine_));
        itemsAtWin_ = InventoryTotal();
        triedAdChest_ = false;
        reported_ = false;
    }
    // A won level ends when its chest is closed and the level is being left.
    if (current_.won && !reported_) {
        current_.itemsReceived = InventoryTotal() - itemsAtWin_;
        if (!winPanel_ || winPanel_->IsLeaving()) {
            won_.push_back(current_);
            reported_ = true;
        }
    }
}

int AutoplayModule::InventoryTotal() const {
    const auto& catalogue = game::EquipmentCatalogue::Load(engine_);
    game::Inventory inventory(game::Saves::Get());
    int total = 0;
    for (size_t id = 0; id < catalogue.Entries().size(); ++id) total += inventory.Count(int(id));
    return total;
}

void AutoplayModule::Progress() {
    lastProgress_ = engine_.time.time;
}

void AutoplayModule::Decide() {
    game::LevelContext* level = context_.Get();
    if (!level) return;
    game::GoldCurrency* gold = &level->Piece<game::GoldCurrency>();
    game::BattleManager* battle = &level->Piece<game::BattleManager>();
    if (battle->IsEndGame()) return;
    // A window over the field is read and closed first, as a person would.
    if (game::OpenEquipmentPanel* news = newEquipment_.Get(); news && news->IsOpen()) {
        if (engine::GameObject* close = news->CloseButton())
            engine_.Module<engine::EventSystem>().TapObject(*close);
        return;
    }
    // A person follows the hand of a running guided step before anything else.
    if (FollowTutor()) return;
    if (CloseWindows()) return;
    // What the chests gave: merged where three match, the best item worn in each slot.
    if (!dressed_) {
        if (game::EquipmentPanel* bag = game::EquipmentPanel::Get()) {
            for (int guard = 0; guard < 100 && bag->MergeWhenPossible(); ++guard) {
            }
            bag->WearBestItems();
            dressed_ = true;
        }
    }
    std::vector<game::Building*> sites;
    for (const auto& site : sites_) sites.push_back(site.Get());
    const auto want = NextPurchase(strategy, sites);
    Reach(want, gold->Value());
}

bool AutoplayModule::FollowTutor() {
    game::TutorStep* step = game::TutorStep::Running(engine_);
    engine::GameObject* target = step ? step->Target() : nullptr;
    if (!target || !target->activeInHierarchy()) return false;
    auto& ui = engine_.Module<engine::EventSystem>();
    if (hand_.state == Hand::Holding) ui.Release();
    hand_ = {};
    if (target->GetComponent<engine::RectTransform>()) {
        ui.TapObject(*target);
        return true;
    }
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return false;
    const engine::Vec3 p = cam->WorldToScreenPoint(target->transform.Position());
    ui.Tap({p.x, p.y});
    return true;
}

bool AutoplayModule::CloseWindows() {
    auto& ui = engine_.Module<engine::EventSystem>();
    for (const auto& [window, button] : windows_) {
        if (!window || !window->activeInHierarchy()) continue;
        if (button) ui.TapObject(*button.Get());
        return true;
    }
    return false;
}

std::optional<engine::Vec2> AutoplayModule::EmptyGround() {
    auto& ui = engine_.Module<engine::EventSystem>();
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return std::nullopt;
    const engine::Vec2 screen = ui.screenSize();
    // Down the screen's edges and middle: the first point where only the tap catcher lies over
    // the field and no site is within reach.
    for (float fy : {0.5f, 0.4f, 0.6f, 0.3f, 0.7f})
        for (float fx : {0.04f, 0.96f, 0.5f}) {
            const engine::Vec2 p{screen.x * fx, screen.y * fy};
            engine::GameObject* top = ui.Raycast(p);
            if (!top || !top->GetComponent<game::ClickPanel>()) continue;
            const engine::Vec3 world = cam->ScreenToWorldPoint({p.x, p.y, 0});
            if (!game::WorldTapRouter::BuildingAt(engine_, world)) return p;
        }
    return std::nullopt;
}

void AutoplayModule::Reach(const std::optional<Purchase>& want, int64_t gold) {
    auto& ui = engine_.Module<engine::EventSystem>();
    game::Building* site = hand_.site.Get();
    switch (hand_.state) {
        case Hand::Holding: {
            // A person lets go when the next thing wanted is another, or the gold is short;
            // the button itself stops at the maximum level.
            game::UpgradeBuildingPanel* panel = site ? site->UpgradePanel() : nullptr;
            const bool keep = panel && panel->IsShown() && want && want->upgrade &&
                              want->site == site && want->price <= gold;
            if (keep) return;
            ui.Release();
            hand_ = {};
            return;
        }
        case Hand::Opening: {
            game::BuildingPanel* panel =
                !site           ? nullptr
                : hand_.upgrade ? static_cast<game::BuildingPanel*>(site->UpgradePanel())
                                : static_cast<game::BuildingPanel*>(site->OpenPanel());
            engine::GameObject* button = panel ? panel->BuyButtonObject() : nullptr;
            if (panel && panel->IsShown() && panel->GetBuilding() == site && button) {
                if (hand_.upgrade) {
                    // Pressing buys one and repeats while held.
                    if (ui.Press(*button)) {
                        hand_.state = Hand::Holding;
                        return;
                    }
                } else {
                    ui.TapObject(*button);
                }
                hand_ = {};
                return;
            }
            // The panel pops in over a few frames; a site that never shows one is given up.
            if (engine_.time.time - hand_.since > kPanelPatience) hand_ = {};
            return;
        }
        case Hand::Idle:
            break;
    }
    if (!want || want->price > gold) return;
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    // An open panel may cover the next site: a tap on empty ground closes it first.
    for (const auto& other : sites_) {
        const game::Building* b = other.Get();
        if (!b) continue;
        const bool shown = (b->OpenPanel() && b->OpenPanel()->IsShown()) ||
                           (b->UpgradePanel() && b->UpgradePanel()->IsShown());
        if (shown) {
            if (auto ground = EmptyGround()) ui.Tap(*ground);
            return;
        }
    }
    // A finger on the site, where it stands on the screen.
    const engine::Vec3 p = cam->WorldToScreenPoint(want->site->transform().Position());
    ui.Tap({p.x, p.y});
    hand_ = {Hand::Opening, engine::Handle<game::Building>(want->site), want->upgrade,
             engine_.time.time};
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
    // The larger chest when an advertisement is ready, once a level; the free one otherwise.
    engine::GameObject* button = panel->FreeBoxButton();
    game::AdsManager* ads = game::AdsManager::Get();
    engine::GameObject* adButton = panel->AdBoxButton();
    if (!triedAdChest_ && ads && adButton && adButton->activeInHierarchy() &&
        ads->CheckReadyRewarded()) {
        triedAdChest_ = true;
        adTapped_ = engine_.time.time;
        button = adButton;
    } else if (triedAdChest_ && engine_.time.time - adTapped_ < kAdPatience) {
        return;  // the advertisement is on screen; its reward opens the chest
    }
    // The buttons appear a moment after the panel.
    if (button && button->activeInHierarchy()) ui.TapObject(*button);
}

}  // namespace app
