#pragma once

#include "engine/Archive.hpp"

// The ranges the game's authored numbers are checked against when content loads. Wide enough for
// any level a designer would make, narrow enough that no number stalls, floods or breaks a battle
// (a zero delay spins a routine, a health of 0 dies before it fights, 1e9 pooled objects fill the
// memory).
namespace game::ranges {

// Health of anything that fights; a fighter without any is dead on arrival.
constexpr engine::Bounds kHealth = engine::Above(0, 1e9);
// Damage of one blow or shot, and gold paid per hit or per cycle.
constexpr engine::Bounds kDamage = engine::Between(0, 1e9);
constexpr engine::Bounds kReward = engine::Between(0, 1e9);
constexpr engine::Bounds kPrice = engine::Between(0, 1e9);
// Seconds between two summons, shots or blows.
constexpr engine::Bounds kDelay = engine::Above(0, 3600);
// World units per second.
constexpr engine::Bounds kSpeed = engine::Above(0, 1000);
// World units.
constexpr engine::Bounds kReach = engine::Between(0, 1000);
// World units between two dots of a drawn route.
constexpr engine::Bounds kDotSpacing = engine::Between(0.1, 100);
// Objects made ahead of need.
constexpr engine::Bounds kPoolSize = engine::Between(0, 1000);

}  // namespace game::ranges
