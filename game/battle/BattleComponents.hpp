#pragma once

#include "engine/Engine.hpp"

namespace game {

// The battlefield's components (warriors, enemies, projectiles, castle, bars, numbers, audio,
// bonuses) and the engine pieces they stand on (navigation, triggers, particles, camera rig).
void RegisterBattleComponents(engine::ComponentRegistry& registry);

// Frame-loop modules and state behaviours the battle's animations need, for engines built
// without the Game wrapper (tests, benchmarks). Safe to call more than once.
void PrepareBattleEngine(engine::Engine& engine);

}  // namespace game
