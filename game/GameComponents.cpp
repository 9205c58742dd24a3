#include "Game.hpp"
#include "battle/Character.hpp"
#include "battle/DamageTextPool.hpp"
#include "battle/Enemie.hpp"
#include "battle/EnemyCastle.hpp"
#include "buildings/Barrack.hpp"
#include "foundation/BattleManager.hpp"
#include "foundation/TiledShape.hpp"
#include "services/AnalyticsManager.hpp"

namespace game {

void RegisterAllComponents(engine::ComponentRegistry& r) {
    r.Register<BattleManager>("BattleManager");
    r.Register<TiledShape>("TiledShape");
    r.Register<Character>("Character");
    r.Register<AttackCharacter>("AttackCharacter");
    r.Register<Enemie>("Enemie");
    r.Register<EnemyCastle>("EnemyCastle");
    r.Register<Barrack>("Barrack");
    r.Register<DamageTextPool>("DamageTextPool");
    r.Register<AnalyticsManager>("AnalyticsManager");
}

}  // namespace game
