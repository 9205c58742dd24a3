#pragma once

#include <array>

#include "engine/Component.hpp"

namespace game {

// The shared table of eight enemy slots (per engine; it outlives scene changes). A slot is free
// when empty or when its object no longer exists.
class EnemyArray {
  public:
    static constexpr int kSize = 8;
    static EnemyArray& Get();
    // The slot index used, or -1 when all are taken.
    int FirstFree() const;
    int AddEnemy(engine::GameObject* object);
    std::array<engine::Handle<engine::GameObject>, kSize> Enemies;
};

}  // namespace game
