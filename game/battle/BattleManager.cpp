/*
 * Keeps the lists of fighters in play, answers nearest-target searches over them and ends the
 * level when the castle dies. Fighters enter through AddUnit and AddEnemie and leave when their
 * Died event fires; each change marks the matching search index as stale. The castle's Died event
 * leads to WinAction, which shuts registration, shows the win panel and switches the remaining
 * fighters off. Start and WinAction each report to analytics once per level key, remembered in
 * Saves.
 */
#include "battle/BattleManager.hpp"

#include "battle/DamageTextPool.hpp"
#include "battle/EnemyCastle.hpp"
#include "engine/Engine.hpp"
#include "foundation/Saves.hpp"
#include "services/AnalyticsManager.hpp"

namespace game {

void BattleManager::Serialize(engine::Archive& a) {
    a("_enemyCastle", _enemyCastle);
    a("_winPanel", _winPanel);
    a("_barracks", _barracks);
    a("_analyticsLevelKey", _analyticsLevelKey);
    a("_isEndGame", _isEndGame);
    // Only written, never read: the lists hold plain pointers and are filled again by
    // registration.
    if (!a.Loading()) {
        std::vector<engine::Handle<engine::GameObject>> units, enemies;
        for (auto* u : _units) units.emplace_back(&u->gameObject());
        for (auto* e : _enemies) enemies.emplace_back(&e->gameObject());
        a("_units", units);
        a("_enemies", enemies);
    }
}

void BattleManager::Start() {
    if (_enemyCastle) _castleDied = _enemyCastle->Died.Subscribe([this] { WinAction(); });
    Saves& saves = Saves::Get();
    const std::string key = "first_start_level_" + _analyticsLevelKey;
    // The mark is saved even when there is no AnalyticsManager, so the event is not sent on a
    // later start either.
    if (!saves.GetBool(key)) {
        saves.AddBool(key, true);
        if (auto* analytics = AnalyticsManager::Get())
            analytics->SendEvent("stage_start", _analyticsLevelKey);
    }
}

void BattleManager::AddUnit(Character* unit) {
    if (!unit) return;
    // Latecomers after the win are switched off and stay out of the list, so nothing can target
    // them.
    if (_isEndGame) {
        unit->gameObject().SetActive(false);
        return;
    }
    unit->SetBattleManager(this);
    // The attack needs the castle as its fallback target, and its coin event feeds the number pool
    // if one exists now; a pool created later is not connected.
    if (auto* attack = unit->GetAttackCharacter()) {
        attack->SetEnemyCastle(_enemyCastle.Get());
        if (auto* pool = DamageTextPool::Get())
            attack->CointAdded.Connect(*pool,
                                       [pool](int coins, engine::GameObject* target, bool crit) {
                                           pool->ShowText(coins, target, crit);
                                       });
    }
    unit->Died.Connect(*this, [this](Character* c) { RemoveUnit(c); });
    _units.push_back(unit);
    _unitIndex.dirty = true;
}

void BattleManager::AddEnemie(Enemie* enemie) {
    if (!enemie) return;
    if (_isEndGame) {
        enemie->gameObject().SetActive(false);
        return;
    }
    // A pooled enemy comes back many times: one subscription per object is enough.
    const bool first = enemie->GetBattleManager() != this;
    // Has to follow the comparison above, which tells a first registration from a return by
    // whether the enemy already points to this manager.
    enemie->SetBattleManager(this);
    if (first) enemie->Died.Connect(*this, [this](Enemie* e) { RemoveEnemy(e); });
    _enemies.push_back(enemie);
    _enemyIndex.dirty = true;
}

void BattleManager::RemoveUnit(Character* unit) {
    auto it = std::find(_units.begin(), _units.end(), unit);
    // A fighter not in the list is ignored. Erasing keeps the order of the rest, which matters
    // because the earlier entry wins ties.
    if (it != _units.end()) _units.erase(it);
    _unitIndex.dirty = true;
}

void BattleManager::RemoveEnemy(Enemie* enemy) {
    auto it = std::find(_enemies.begin(), _enemies.end(), enemy);
    if (it != _enemies.end()) _enemies.erase(it);
    _enemyIndex.dirty = true;
}

void BattleManager::InvalidateNearestIndex() {
    _unitIndex.dirty = _enemyIndex.dirty = true;
}

// With 63 entries the plain scan answers; from 64 on the grid does. The grid is rebuilt at most
// once per frame unless marked stale, so several searches in one frame share the same build.
template <class T>
T* BattleManager::Nearest(const std::vector<T*>& registry, Index& index, engine::Vec3 from) const {
    if (registry.size() < kIndexThreshold) return FindNearest(registry, from);
    const int64_t frame = engine().time.frameCount;
    if (index.dirty || index.frame != frame) {
        index.grid.Build(registry);
        index.frame = frame;
        index.dirty = false;
    }
    // The grid returns positions in the list, not pointers, so any insertion or removal must mark
    // it stale or an answer could name the wrong fighter. Whether a fighter can be targeted is
    // checked at query time, which leaves out those that died since the build.
    const int i =
        index.grid.Query(from, [&](int k) { return registry[size_t(k)]->IsTargetable(); });
    return i < 0 ? nullptr : registry[size_t(i)];
}

Enemie* BattleManager::NearestEnemy(engine::Vec3 from) const {
    return Nearest(_enemies, _enemyIndex, from);
}

Character* BattleManager::NearestUnit(engine::Vec3 from) const {
    return Nearest(_units, _unitIndex, from);
}

// Takes effect once; later calls return at the flag.
void BattleManager::WinAction() {
    if (_isEndGame) return;
    Saves& saves = Saves::Get();
    const std::string key = "first_finish_level_" + _analyticsLevelKey;
    if (!saves.GetBool(key)) {
        saves.AddBool(key, true);
        if (auto* analytics = AnalyticsManager::Get())
            analytics->SendEvent("stage_finish", _analyticsLevelKey);
    }
    for (auto& b : _barracks)
        if (b) b->SetIsEndGame();
    // Set before the fighters are disabled, so that anything a disable hook tries to register is
    // turned away.
    _isEndGame = true;
    if (_winPanel) _winPanel->SetActive(true);
    DisableUnits();
}

void BattleManager::DisableUnits() {
    // Copies: a disable hook may change the registries.
    const auto units = _units;
    for (auto* u : units) u->gameObject().SetActive(false);
    const auto enemies = _enemies;
    for (auto* e : enemies) e->gameObject().SetActive(false);
}

}  // namespace game
