#pragma once

#include <cstdint>
#include <string>

namespace engine {
class Engine;
}

namespace app {

// A fingerprint of the battle's state: every registered fighter's position, health and active
// flag, the castle's health, the commander's position, both wallets and the store's game keys.
// Stored moments of the wall clock are left out, so the same seed and script give the same value
// on every run and machine. Any change of behaviour moves it, down to one unit in the last place of
// a coordinate.
uint64_t BattleStateHash(engine::Engine& engine);
// The hash as 16 lower-case hex digits, as the summary and the driver print it.
std::string HashText(uint64_t hash);

}  // namespace app
