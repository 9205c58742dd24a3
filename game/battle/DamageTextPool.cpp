#include "battle/DamageTextPool.hpp"

namespace game {

DamageTextPool* DamageTextPool::Get() {
    return engine::Engine::Current().Slot<DamageTextPool>().Get();
}

void DamageTextPool::Awake() {
    engine::TakeSlotIfEmpty(this);
}

void DamageTextPool::ShowText(int, engine::GameObject* target, bool) {
    if (!target) return;
    ++_shownCount;
}

}  // namespace game
