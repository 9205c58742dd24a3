/*
 * Runs the enemy castle from loading to its fall. Serialize checks the wave templates; Start fills
 * the pool and starts SummonRoutine, which after each countdown pairs an empty post with an
 * inactive enemy. An enemy's Died event frees its post, and the routine then finds that post empty
 * again. TakeDamage lowers the health and ends in Death, whose flag stops the routine and whose
 * two delayed calls bring the collapse and then the castle's own Died.
 */
#include "battle/EnemyCastle.hpp"
#include "foundation/ContentRanges.hpp"

#include "battle/AttackEnemie.hpp"
#include "battle/BattleManager.hpp"
#include "battle/CastleAnimator.hpp"
#include "battle/CellEnemy.hpp"
#include "battle/Enemie.hpp"
#include "battle/HealthCanvas.hpp"
#include "engine/Engine.hpp"
#include "engine/Prefab.hpp"
#include "foundation/CameraManager.hpp"
#include "foundation/DelayPanel.hpp"
#include "foundation/LevelContext.hpp"

namespace game {

namespace {

// Each wave template must make an enemy: a post waiting for one that never comes leaves the
// castle undefended, and the level is won without a fight.
void CheckWaves(const engine::Archive& a, const std::vector<WaveEnemie>& waves) {
    engine::Engine& e = engine::Engine::Current();
    for (size_t w = 0; w < waves.size(); ++w)
        for (size_t i = 0; i < waves[w]._enemies.size(); ++i) {
            const std::string& t = waves[w]._enemies[i];
            const std::string field =
                "_waves[" + std::to_string(w) + "]._enemies[" + std::to_string(i) + "]";
            if (t.empty() || (!e.resources.IsLoaded(t) && !e.resources.Exists(t)))
                a.Fail(field, "no template \"" + t + "\" in the content folder");
            const engine::Json& node = engine::Prefab::ExpandedTemplate(e, t);
            // Each component type named in the template is created as a throwaway probe, so a
            // class derived from Enemie passes as well.
            bool enemy = false;
            if (auto c = node.find("components"); c != node.end() && c->is_array())
                for (const auto& comp : *c)
                    if (comp.is_object() && comp.contains("type") && comp["type"].is_string())
                        if (auto probe = e.registry.Create(comp["type"].get<std::string>()))
                            enemy = enemy || dynamic_cast<Enemie*>(probe.get()) != nullptr;
            if (!enemy) a.Fail(field, "the template \"" + t + "\" makes no enemy");
        }
}

}  // namespace

void EnemyCastle::Serialize(engine::Archive& a) {
    a("_delay", _delay, ranges::kDelay);
    a("_waves", _waves);
    // Checked while loading, so a bad template is reported by its field, such as
    // _waves[1]._enemies[0], before the pool is built.
    if (a.Loading()) CheckWaves(a, _waves);
    a("_summonPosition", _summonPosition);
    a("_parent", _parent);
    a("_cellEnemy", _cellEnemy);
    a("_battleManager", _battleManager);
    a("_delayPanel", _delayPanel);
    a("_maxHeath", _maxHeath, ranges::kHealth);
    a("_castleAnimator", _castleAnimator);
    a("_victoryCamera", _victoryCamera);
    a("_disableObjects", _disableObjects);
    a("_model", _model);
    a("_isDeath", _isDeath);
    a("_currentHealth", _currentHealth);
    if (!a.Loading()) {
        // Written but not read back: InstancePool works out the wave number and the pool anew.
        a("_numberWave", _numberWave);
        a("_poolEnemies", _poolEnemies);
    }
}

void EnemyCastle::Start() {
    // Replaces whatever health was loaded, so the castle starts full.
    _currentHealth = _maxHeath;
    // In a level the battle manager is the level's; a castle built by hand keeps its handle.
    if (LevelContext* level = LevelContext::Of(*this))
        _battleManager = &level->Piece<BattleManager>();
    if (!_castleAnimator)
        _castleAnimator = gameObject().GetComponentInChildren<CastleAnimator>(true);
    InstancePool();
    StartCoroutine(SummonRoutine());
}

engine::GameObject& EnemyCastle::SummonPoint() const {
    return _summonPosition ? *_summonPosition : gameObject();
}

void EnemyCastle::InstancePool() {
    // The method is public; a second fill would double the pool and its Died subscriptions.
    if (_pooled) return;
    _pooled = true;
    if (_waves.empty()) return;
    // The index walks through one wave, then the next wave takes over, wrapping at the end: waves
    // [A, B] and [C] with four posts give A, B, C, A.
    size_t index = 0;
    _numberWave = 0;
    for (size_t post = 0; post < _cellEnemy.size(); ++post) {
        // Skip empty waves; give up when every wave is empty.
        size_t guard = 0;
        while (_waves[size_t(_numberWave)]._enemies.empty() && guard++ < _waves.size())
            _numberWave = (_numberWave + 1) % int(_waves.size());
        const auto& wave = _waves[size_t(_numberWave)]._enemies;
        if (wave.empty()) return;
        // The index is in range here: it is back at zero whenever the wave changes.
        const std::string& templ = wave[index];
        try {
            auto& go = engine::Prefab::Instantiate(engine(), templ, _parent.Get());
            go.transform.SetPosition(SummonPoint().transform.Position());
            // GetEnemie takes inactive to mean available, so the enemy waits like this until
            // SummonRoutine sends it out.
            go.SetActive(false);
            if (auto* enemie = go.GetComponent<Enemie>()) {
                _poolEnemies.emplace_back(enemie);
                // Once per pooled object, however often it is sent out.
                _poolSubscriptions.push_back(
                    enemie->Died.Subscribe([this](Enemie* e) { ResetEnemyCell(e); }));
            } else {
                engine::Debug::LogError("Castle wave template \"" + templ + "\" has no Enemie");
            }
        } catch (const engine::ContentError& e) {
            engine::Debug::LogError(e.what());
        }
        // A failed template still uses up its turn, so four posts with one failure give a pool of
        // three.
        if (++index >= wave.size()) {
            _numberWave = (_numberWave + 1) % int(_waves.size());
            index = 0;
        }
    }
}

Enemie* EnemyCastle::GetEnemie() const {
    Enemie* last = nullptr;
    // An enemy still playing its death clip is active and is passed over until
    // EnemieAnimator::DeathEffect deactivates it.
    for (const auto& h : _poolEnemies)
        if (Enemie* e = h.Get(); e && !e->gameObject().activeSelf()) last = e;
    return last;
}

CellEnemy* EnemyCastle::GetCell() const {
    for (const auto& c : _cellEnemy)
        if (CellEnemy* cell = c.Get(); cell && !cell->IsAdd()) return cell;
    return nullptr;
}

void EnemyCastle::ResetEnemyCell(Enemie* enemie) {
    // The post is free from the moment of death, before the body has gone, so the next countdown
    // can already begin.
    if (CellEnemy* cell = enemie ? enemie->Cell() : nullptr) cell->SetIsAdd(false);
}

engine::Routine EnemyCastle::SummonRoutine() {
    while (!_isDeath) {
        CellEnemy* cell = GetCell();
        if (!cell) {
            // Gives the frame back while all posts are manned; without it this loop would spin
            // forever.
            co_await engine::WaitFrame();
            continue;
        }
        if (auto* panel = _delayPanel.Get()) panel->Activate(_delay);
        co_await engine::WaitForSeconds(_delay);
        // The castle may have fallen during the countdown.
        if (_isDeath) break;
        // Every pooled enemy may still be dying: wait for one to come back.
        Enemie* enemie = GetEnemie();
        while (!enemie && !_isDeath) {
            co_await engine::WaitFrame();
            enemie = GetEnemie();
        }
        if (_isDeath) break;
        cell = GetCell();  // the post seen before the wait may be gone with its object
        if (!cell) continue;
        cell->SetIsAdd(true);
        // ResetEnemyCell finds the post through the enemy; without this link a death would leave
        // the post marked as taken.
        enemie->SetCell(cell);
        if (auto* attack = enemie->GetAttackEnemie()) attack->SetDamage(cell->Damage);
        // Must come before SetActive, where Enemie::OnEnable copies the maximum: a post with 250
        // health sends out an enemy at 250 of 250.
        enemie->SetMaxHealth(cell->Health);
        if (auto* bar = enemie->GetHealthCanvas()) bar->ResetHealth();
        enemie->transform().SetPosition(SummonPoint().transform.Position());
        enemie->gameObject().SetActive(true);
        if (auto* bm = _battleManager.Get()) bm->AddEnemie(enemie);
        co_await engine::WaitFrame();
    }
}

void EnemyCastle::TakeDamage(double damage) {
    if (_isDeath) return;
    // The last shake is ended first, so that quick hits don't leave two punches working on the
    // same scale.
    _hitTweener.Kill(true);
    engine::GameObject* body = _model            ? _model.Get()
                               : _castleAnimator ? &_castleAnimator->gameObject()
                                                 : &gameObject();
    _hitTweener = engine::TweenPunchScale(*body, {0.05f, 0.05f, 0.05f}, 0.2f, 10, 1);
    // Health isn't clamped: with 30 left, a hit of 50 raises TakenDamage with -20 and then calls
    // Death.
    _currentHealth -= damage;
    TakenDamage.Raise(_currentHealth);
    if (_currentHealth <= 0) Death();
}

void EnemyCastle::Death() {
    if (_isDeath) return;
    // Set before anything else: later hits are ignored, and SummonRoutine leaves at its next
    // check.
    _isDeath = true;
    if (auto* panel = _delayPanel.Get()) panel->Disable();
    if (auto* view = _victoryCamera.Get()) view->SetPriority(2);
    if (auto* camera = CameraManager::Get()) camera->SetIsTry(false);
    for (auto& o : _disableObjects)
        if (o) o->SetActive(false);
    // The collapse starts 0.3 s after the fall and has 1.7 s to show before Died is raised.
    Invoke("InvokeAnimation", 0.3f, [this] { InvokeAnimation(); });
    Invoke("InvokeDiedEvent", 2.0f, [this] { InvokeDiedEvent(); });
}

void EnemyCastle::InvokeAnimation() {
    if (auto* animator = _castleAnimator.Get()) animator->PlayDeath();
}

void EnemyCastle::InvokeDiedEvent() {
    Died.Raise();
}

void EnemyCastle::OnDestroy() {
    // The handlers hold a pointer to this castle, so they must not outlive it.
    _poolSubscriptions.clear();
}

}  // namespace game
