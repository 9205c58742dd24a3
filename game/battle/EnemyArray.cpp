/*
 * Hands out the lowest free slot of the shared table. When it is full, AddEnemy stores nothing and
 * returns -1, so the caller must check.
 */
#include "battle/EnemyArray.hpp"
#include "engine/Engine.hpp"

namespace game {

EnemyArray& EnemyArray::Get() {
    return engine::Engine::Current().LazyInstance<EnemyArray>();
}

int EnemyArray::FirstFree() const {
    for (int i = 0; i < kSize; ++i)
        if (!Enemies[size_t(i)]) return i;
    return -1;
}

int EnemyArray::AddEnemy(engine::GameObject* object) {
    const int i = FirstFree();
    if (i >= 0) Enemies[size_t(i)] = object;
    return i;
}

}  // namespace game
