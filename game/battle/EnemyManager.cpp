/*
 * Spawns copies of one enemy template in an endless coroutine. Each round shows the countdown,
 * waits, and, if the shared table has a free slot, makes an enemy, stores it there and registers
 * it with the battle manager.
 */
#include "battle/EnemyManager.hpp"
#include "foundation/ContentRanges.hpp"

#include "battle/BattleManager.hpp"
#include "battle/Enemie.hpp"
#include "battle/EnemyArray.hpp"
#include "engine/Engine.hpp"
#include "engine/Prefab.hpp"
#include "foundation/DelayPanel.hpp"
#include "foundation/LevelContext.hpp"

namespace game {

void EnemyManager::Serialize(engine::Archive& a) {
    a("_delay", _delay, ranges::kDelay);
    a.Template("_enemy", _enemy);
    a("_summonPosition", _summonPosition);
    a("_parent", _parent);
    a("_battleManager", _battleManager);
    a("_delayPanel", _delayPanel);
    if (!a.Loading()) a("_created", _created);
}

void EnemyManager::Start() {
    // In a level the battle manager is the level's; a castle built by hand keeps its handle.
    if (LevelContext* level = LevelContext::Of(*this))
        _battleManager = &level->Piece<BattleManager>();
    StartCoroutine(SummonRoutine());
}

engine::Routine EnemyManager::SummonRoutine() {
    while (true) {
        if (auto* panel = _delayPanel.Get()) panel->Activate(_delay);
        // The floor keeps a zero delay from looping without a pause: 0 still waits 0.02 s, while 3
        // waits 3 s.
        co_await engine::WaitForSeconds(std::max(_delay, 0.02f));
        EnemyArray& table = EnemyArray::Get();
        // Looked up after the wait, so a slot freed during the countdown counts; a full table just
        // leads to another countdown.
        if (table.FirstFree() < 0 || _enemy.empty()) continue;
        const engine::Vec3 at =
            _summonPosition ? _summonPosition->transform.Position() : transform().Position();
        try {
            auto& go = engine::Prefab::Instantiate(engine(), _enemy, _parent.Get());
            go.transform.SetPosition(at);
            table.AddEnemy(&go);
            ++_created;
            // An object without an Enemie part still takes a slot and is counted, but isn't
            // registered.
            if (auto* bm = _battleManager.Get())
                if (auto* e = go.GetComponent<Enemie>()) bm->AddEnemie(e);
        } catch (const engine::ContentError& e) {
            engine::Debug::LogError(e.what());
        }
    }
}

}  // namespace game
