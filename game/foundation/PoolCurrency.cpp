/*
 * Start fills the pool with inactive icons. Play starts PlayExplosion, which takes free icons,
 * scatters them around a point and sends them one by one to the target. Being inactive is the only
 * mark of a free icon, so a flight has to end by deactivating it: in the landing callback, or in
 * OnDisable when the pool stops. The gold and gem pools differ only in their instance slot and
 * sound.
 */
#include "foundation/PoolCurrency.hpp"

#include "engine/Engine.hpp"
#include "engine/Prefab.hpp"
#include "engine/Tween.hpp"
#include "engine/ui/Canvas.hpp"
#include "foundation/AudioManager.hpp"
#include "foundation/ContentRanges.hpp"

namespace game {

void PoolCurrency::Serialize(engine::Archive& a) {
    a.Template("_icon", _icon, true);
    a("_count", _count, ranges::kPoolSize);
    a("_target", _target);
    // The icon list is written but not read back, because Start makes the icons anew.
    if (!a.Loading()) a("_items", _items);
}

void PoolCurrency::Start() {
    TakeSlot();
    // Stops at the first failure, so a bad template logs one error here and not `_count` of them.
    for (int i = 0; i < _count; ++i)
        if (!CreateItem()) break;
}

engine::GameObject* PoolCurrency::CreateItem() {
    engine::GameObject* icon = nullptr;
    try {
        icon = &engine::Prefab::Instantiate(engine(), _icon, &gameObject());
    } catch (const engine::ContentError& e) {
        engine::Debug::LogError(gameObject().name() + ": cannot create an icon: " + e.what());
        return nullptr;
    }
    icon->transform.localPosition = {};
    icon->transform.localRotationZ = 0;
    icon->SetActive(false);
    _items.emplace_back(icon);
    return icon;
}

engine::GameObject* PoolCurrency::GetItem() {
    for (const auto& item : _items)
        if (item && !item->activeSelf()) return item.Get();
    return CreateItem();
}

float PoolCurrency::UnitScale() const {
    const auto* canvas = gameObject().GetComponentInParent<engine::Canvas>();
    // Without a canvas above the pool, one unit counts as one pixel.
    return canvas ? canvas->ScaleFactor() : 1.0f;
}

bool PoolCurrency::Play(int count, engine::Vec3 position, Completed completedCallback) {
    // An id of 0 means that the routine did not start.
    return StartCoroutine(PlayExplosion(count, position, std::move(completedCallback))).id != 0;
}

engine::Routine PoolCurrency::PlayExplosion(int count, engine::Vec3 position,
                                            Completed completedCallback) {
    engine::Random& random = engine().random;
    const float unit = UnitScale();
    std::vector<engine::Handle<engine::GameObject>> icons;
    for (int i = 0; i < count; ++i) {
        engine::GameObject* icon = GetItem();
        // The burst goes on with the icons it already has; even with none, the sound plays and the
        // callback runs.
        if (!icon) break;
        // At a scale factor of 2, the offset of up to 40 units becomes up to 80 pixels each way.
        const engine::Vec3 at{position.x + float(random.Range(-40, 40)) * unit,
                              position.y + float(random.Range(-40, 40)) * unit, position.z};
        icon->transform.SetPosition(at);
        icon->transform.localScale = {0, 0, 0};
        // Active from here on, so the next GetItem in this loop cannot hand out the same icon.
        icon->SetActive(true);
        engine::TweenScale(*icon, {1.4f, 1.4f, 1.4f}, 0.1f);
        const engine::Vec3 spread{at.x + random.Range(-100.0f, 100.0f) * unit,
                                  at.y + random.Range(-100.0f, 100.0f) * unit, 0};
        engine::TweenPosition(*icon, spread, 0.25f);
        icons.emplace_back(icon);
    }
    PlaySound();
    // This loop waits between icons, and one may be destroyed meanwhile; its handle then gives
    // null and it is skipped.
    for (const auto& handle : icons) {
        engine::GameObject* icon = handle.Get();
        if (!icon) continue;
        const float d = random.Range(0.2f, 0.3f);
        // The counter may have moved with the layout since the burst: read it now.
        const engine::Vec3 to = _target ? _target->transform.Position() : position;
        // A burst still running would go on moving the landed icon, and a reused one.
        engine::TweenPosition(*icon, to, d).OnComplete([handle] {
            if (!handle) return;
            // Tweens go first: a scale tween still running would overwrite the scale set on the
            // next line.
            handle->engine().Module<engine::TweenModule>().KillTweensOf(*handle);
            handle->transform.localScale = engine::Vec3::One();
            handle->SetActive(false);
        });
        engine::TweenScale(*icon, engine::Vec3::One(), d);
        // Staggers the departures: ten icons take between 0.2 and 0.6 seconds to leave.
        co_await engine::WaitForSeconds(random.Range(0.02f, 0.06f));
    }
    // A flight lasts at most 0.3 seconds and the last icon left at least 0.02 seconds ago, so its
    // flight time is over before the callback runs.
    co_await engine::WaitForSeconds(0.3f);
    if (completedCallback) completedCallback();
}

void PoolCurrency::OnDisable() {
    // The routines end with the pool; icons left in flight would never come back free.
    for (const auto& item : _items)
        if (item) {
            engine().Module<engine::TweenModule>().KillTweensOf(*item);
            item->SetActive(false);
        }
}

PoolCurrencyGold* PoolCurrencyGold::Get() {
    return engine::Engine::Current().InstanceSlot<PoolCurrencyGold>().Get();
}

void PoolCurrencyGold::TakeSlot() {
    engine::TakeSlotIfEmpty(this);
}

void PoolCurrencyGold::PlaySound() {
    if (auto* audio = AudioManager::Get()) audio->PlayGetCoint();
}

PoolCurrencyGem* PoolCurrencyGem::Get() {
    return engine::Engine::Current().InstanceSlot<PoolCurrencyGem>().Get();
}

void PoolCurrencyGem::TakeSlot() {
    engine::TakeSlotIfEmpty(this);
}

void PoolCurrencyGem::PlaySound() {
    if (auto* audio = AudioManager::Get()) audio->PlayGetGem();
}

}  // namespace game
