/*
 * Fills two pools at Start, one of hidden numbers and one of particle systems, and lends them out
 * by looking for the first idle one. ShowText prepares and activates a number, then asks
 * ShowParticle for a burst at the same point. Nothing is handed back by a call: a number is free
 * once its own active flag drops, a particle system once it stops playing.
 */
#include "battle/DamageTextPool.hpp"
#include "foundation/ContentRanges.hpp"

#include "battle/DamageText.hpp"
#include "engine/Engine.hpp"
#include "engine/Prefab.hpp"

namespace game {

DamageTextPool* DamageTextPool::Get() {
    return engine::Engine::Current().InstanceSlot<DamageTextPool>().Get();
}

void DamageTextPool::Serialize(engine::Archive& a) {
    a.Template("_damageText", _damageText);
    a.Template("_effect", _effect);
    a("_countInitObj", _countInitObj, ranges::kPoolSize);
    a("_parent", _parent);
    if (!a.Loading()) a("_shownCount", _shownCount);
}

void DamageTextPool::Awake() {
    // Fills the slot that Get reads; the first pool to wake keeps it.
    engine::TakeSlotIfEmpty(this);
}

void DamageTextPool::Start() {
    engine::GameObject* parent = _parent ? _parent.Get() : &gameObject();
    // One try covers both loops: an error among the numbers leaves the bursts unmade too, while
    // the numbers already made stay in use.
    try {
        for (int i = 0; i < _countInitObj && !_damageText.empty(); ++i) {
            auto& go = engine::Prefab::Instantiate(engine(), _damageText, parent);
            go.SetActive(false);
            if (auto* t = go.GetComponent<DamageText>()) _clickTexts.push_back(t);
        }
        for (int i = 0; i < _countInitObj && !_effect.empty(); ++i) {
            auto& go = engine::Prefab::Instantiate(engine(), _effect, parent);
            if (auto* p = go.GetComponent<engine::ParticleSystem>()) _effects.push_back(p);
        }
    } catch (const engine::ContentError& e) {
        engine::Debug::LogError(e.what());
    }
}

void DamageTextPool::ShowText(int value, engine::GameObject* target, bool isCrit) {
    if (!target) return;
    DamageText* free = nullptr;
    for (DamageText* t : _clickTexts)
        if (!t->GetActive()) {
            free = t;
            break;
        }
    if (!free) return;
    const engine::Vec3 at = target->transform.Position() + engine::Vec3{0, 0.5f, 0};
    free->transform().SetPosition(at);
    // The value and the crit flag go in before SetActive, because DamageText::OnEnable turns them
    // into text and colour.
    free->SetValue(value);
    free->SetIsCrit(isCrit);
    free->gameObject().SetActive(true);
    ++_shownCount;
    ShowParticle(at);
}

void DamageTextPool::ShowParticle(engine::Vec3 position) {
    for (engine::ParticleSystem* p : _effects)
        if (!p->isPlaying()) {
            p->transform().SetPosition(position);
            p->Play();
            return;
        }
}

}  // namespace game
