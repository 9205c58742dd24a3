/*
 * Prepares an engine for battles in two separate steps. RegisterBattleComponents fills a component
 * registry with the battle types and the engine groups they rely on, while PrepareBattleEngine
 * asks a particular engine for the modules that run them. Code that sets up an engine without
 * ConfigureEngine needs both: the first makes the types known by name, the second brings in
 * animation, tweens, sound, navigation and physics.
 */
#include "battle/BattleComponents.hpp"

#include "battle/AttackCharacter.hpp"
#include "battle/AttackEnemie.hpp"
#include "battle/CastleAnimator.hpp"
#include "battle/CellEnemy.hpp"
#include "battle/Character.hpp"
#include "battle/DamageText.hpp"
#include "battle/DamageTextPool.hpp"
#include "battle/Enemie.hpp"
#include "battle/EnemieAnimator.hpp"
#include "battle/EnemyCastle.hpp"
#include "battle/EnemyManager.hpp"
#include "battle/FighterKind.hpp"
#include "battle/HealthCanvas.hpp"
#include "battle/MovementCharacter.hpp"
#include "battle/MovementEnemie.hpp"
#include "battle/MovementTrigger.hpp"
#include "battle/Projectile.hpp"
#include "battle/ProjectileEnemie.hpp"
#include "battle/RangeAttack.hpp"
#include "battle/RangeAttackEnemie.hpp"
#include "battle/UnitAnimator.hpp"
#include "battle/WalkableArea.hpp"
#include "engine/CameraRig.hpp"
#include "engine/Engine.hpp"
#include "engine/Particles.hpp"
#include "engine/Trigger2D.hpp"
#include "engine/Tween.hpp"
#include "engine/anim/AnimationModule.hpp"
#include "engine/audio/AudioModule.hpp"
#include "engine/nav/NavMeshAgent.hpp"
#include "equipment/AbilitieManager.hpp"
#include "foundation/AnimationState.hpp"
#include "foundation/AudioManager.hpp"

namespace game {

void RegisterBattleComponents(engine::ComponentRegistry& r) {
    // These four engine groups are registered here and not by RegisterAllComponents, so an engine
    // that registers only the battle layer still gets them.
    engine::RegisterNavigationComponents(r);
    engine::RegisterPhysics2DComponents(r);
    engine::RegisterParticleComponents(r);
    engine::RegisterCameraRigComponents(r);
    r.Register<Character>("Character");
    r.Register<MeleeUnit>("MeleeUnit");
    r.Register<RangeUnit>("RangeUnit");
    r.Register<MovementCharacter>("MovementCharacter");
    r.Register<AttackCharacter>("AttackCharacter");
    // Derived types need names of their own even when their base is registered: RangeAttack builds
    // on AttackCharacter, and RangeAttackEnemie on AttackEnemie.
    r.Register<RangeAttack>("RangeAttack");
    r.Register<UnitAnimator>("UnitAnimator");
    r.Register<Enemie>("Enemie");
    r.Register<MeleeEnemie>("MeleeEnemie");
    r.Register<RangeEnemie>("RangeEnemie");
    r.Register<MovementEnemie>("MovementEnemie");
    r.Register<AttackEnemie>("AttackEnemie");
    r.Register<RangeAttackEnemie>("RangeAttackEnemie");
    r.Register<EnemieAnimator>("EnemieAnimator");
    r.Register<MovementTrigger>("MovementTrigger");
    r.Register<Projectile>("Projectile");
    r.Register<Axe>("Axe");
    r.Register<Arrow>("Arrow");
    r.Register<ProjectileEnemie>("ProjectileEnemie");
    r.Register<RotationProjectile>("RotationProjectile");
    r.Register<EnemyCastle>("EnemyCastle");
    r.Register<CellEnemy>("CellEnemy");
    r.Register<CastleAnimator>("CastleAnimator");
    r.Register<EnemyManager>("EnemyManager");
    r.Register<HealthCanvasUnit>("HealthCanvasUnit");
    r.Register<HealthCanvasEnemie>("HealthCanvasEnemie");
    r.Register<DamageTextPool>("DamageTextPool");
    r.Register<DamageText>("DamageText");
    r.Register<WalkableArea>("WalkableArea");
    r.Register<AudioManager>("AudioManager");
    // The battle code reads its bonuses from this component, so it is registered with the battle
    // group and not left to the equipment one.
    r.Register<AbilitieManager>("AbilitieManager");
}

void PrepareBattleEngine(engine::Engine& engine) {
    auto& anim = engine.Module<engine::AnimationModule>();
    // The check lets this run on an engine that already has the behaviour, be it from
    // ConfigureEngine or an earlier call, without registering it twice.
    if (!anim.HasBehaviour("AnimationState"))
        anim.RegisterBehaviour<AnimationState>("AnimationState");
    // The returned modules are not used; the calls are made so that the engine has them.
    // Animation, tweens and sound keep the order used in ConfigureEngine, with navigation and
    // physics after them.
    engine.Module<engine::TweenModule>();
    engine.Module<engine::AudioModule>();
    engine.Module<engine::NavigationModule>();
    engine.Module<engine::Physics2DModule>();
}

}  // namespace game
