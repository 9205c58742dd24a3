/*
 * Folds the state of a battle and the stored preferences into one 64-bit number, so that two runs
 * can be compared by a single value. The active level's fighters, castle and commander go in
 * first, then two wallets, then the store's entries. The hash depends on order, so the same state
 * listed in another order gives another value.
 */
#include "app/StateHash.hpp"

#include <cstdio>
#include <string_view>

#include "battle/BattleManager.hpp"
#include "battle/Character.hpp"
#include "battle/Enemie.hpp"
#include "battle/EnemyCastle.hpp"
#include "commander/Commander.hpp"
#include "engine/Clock.hpp"
#include "engine/Engine.hpp"
#include "engine/PlayerPrefs.hpp"
#include "foundation/Currency.hpp"
#include "foundation/LevelContext.hpp"
#include "port/BitCast.hpp"

namespace app {

namespace {

// FNV-1a over the raw bytes: floats by their bits, so -0 and 0 or one ulp apart differ.
class Fnv {
  public:
    void Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) value_ = (value_ ^ p[i]) * 0x100000001b3ull;
    }
    void U64(uint64_t v) { Bytes(&v, sizeof v); }
    void F32(float v) { U64(port::BitCast<uint32_t>(v)); }
    void F64(double v) { U64(port::BitCast<uint64_t>(v)); }
    // The length goes first to keep neighbours apart: "ab" then "c" would otherwise feed the same
    // bytes as "a" then "bc".
    void Text(std::string_view s) {
        U64(s.size());
        Bytes(s.data(), s.size());
    }
    void Position(const engine::Component& c) {
        const engine::Vec3 p = c.transform().Position();
        F32(p.x);
        F32(p.y);
        F32(p.z);
    }
    uint64_t value() const { return value_; }

  private:
    uint64_t value_ = 0xcbf29ce484222325ull;
};

template <class Fighter>
void HashFighters(Fnv& h, const std::vector<Fighter*>& fighters) {
    // Without the count, the last unit turned into the first enemy would leave the hash unchanged.
    h.U64(fighters.size());
    for (const Fighter* f : fighters) {
        h.U64(f->gameObject().activeInHierarchy());
        h.Position(*f);
        h.F64(f->CurrentHealth());
    }
}

}  // namespace

uint64_t BattleStateHash(engine::Engine& engine) {
    Fnv h;
    // Outside a level (the boot scene) only the store counts.
    const game::LevelContext* level = game::LevelContext::Active();
    if (level) {
        const auto& battle = level->Piece<game::BattleManager>();
        HashFighters(h, battle.Units());
        HashFighters(h, battle.Enemies());
        if (const game::EnemyCastle* castle = battle.GetEnemyCastle()) h.F64(castle->Health());
        h.Position(level->Piece<game::Commander>());
    }
    // Without a level each wallet adds a word of all one bits, which differs from the 0 of an
    // empty wallet. The casts give both list items one type.
    for (const game::Currency* wallet :
         {level ? static_cast<const game::Currency*>(&level->Piece<game::GoldCurrency>()) : nullptr,
          level ? static_cast<const game::Currency*>(&level->Piece<game::GemCurrency>()) : nullptr})
        h.U64(wallet ? uint64_t(wallet->Value()) : ~0ull);
    for (const engine::PrefEntry& entry : engine.prefs().Keys()) {
        // Moments of the wall clock differ on every run; how fast the battle is shown is not
        // the battle.
        if (engine::ParseIso8601(entry.value)) continue;
        if (entry.key == "game_speed" || entry.key == "battery_saver") continue;
        h.Text(entry.key);
        // The same text stored under another kind must hash differently.
        h.U64(uint64_t(entry.kind));
        h.Text(entry.value);
    }
    return h.value();
}

std::string HashText(uint64_t hash) {
    // Room for sixteen digits and the ending null; leading zeros are kept, so 255 gives
    // 00000000000000ff.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace app
