/*
 * Ties component names to C++ types for the whole game and tells LevelContext what a level has to
 * contain. Engine and kit groups come first, then the level requirements, then single types, and
 * last the groups of the game areas. Registrations go into the registry passed in, whereas the
 * requirements reach LevelContext through static calls that take no registry.
 */
#include "Game.hpp"
#include "battle/BattleComponents.hpp"
#include "battle/BattleManager.hpp"
#include "battle/DamageTextPool.hpp"
#include "buildings/BuildingComponents.hpp"
#include "buildings/ClickPanel.hpp"
#include "buildings/OpenBarrackPanel.hpp"
#include "buildings/OpenTowerPanel.hpp"
#include "buildings/UpgradeBarrackPanel.hpp"
#include "buildings/UpgradeTowerPanel.hpp"
#include "commander/Commander.hpp"
#include "commander/CommanderComponents.hpp"
#include "engine/Engine.hpp"
#include "engine/SpriteRenderer.hpp"
#include "engine/anim/AnimationModule.hpp"
#include "engine/audio/Audio.hpp"
#include "engine/ui/Ui.hpp"
#include "equipment/AbilitieManager.hpp"
#include "equipment/Equipment.hpp"
#include "equipment/EquipmentComponents.hpp"
#include "foundation/AnimationWindow.hpp"
#include "foundation/CameraManager.hpp"
#include "foundation/Currency.hpp"
#include "foundation/CustomButton.hpp"
#include "foundation/DownUpFeedbakcs.hpp"
#include "foundation/GameInit.hpp"
#include "foundation/LevelContext.hpp"
#include "foundation/LoaderCanvas.hpp"
#include "foundation/LocalizedText.hpp"
#include "foundation/PanelPositionToScreen.hpp"
#include "foundation/PoolCurrency.hpp"
#include "foundation/PulseUI.hpp"
#include "foundation/TiledShape.hpp"
#include "foundation/UIManager.hpp"
#include "kit/KitAnalytics.hpp"
#include "kit/ads/KitAds.hpp"
#include "meta/MetaComponents.hpp"
#include "services/AnalyticsManager.hpp"
#include "services/ServiceComponents.hpp"
#include "tutors/TutorComponents.hpp"

namespace game {

// A new component needs one Register call, here or in the group function of its area. The text is
// the name the registry knows the type by, so even an odd spelling has to match whatever looks the
// type up.
void RegisterAllComponents(engine::ComponentRegistry& r) {
    engine::RegisterUiComponents(r);
    engine::RegisterAnimationComponents(r);
    engine::RegisterAudioComponents(r);
    morvask::RegisterKitAnalyticsComponents(r);
    morvask::RegisterKitAdsComponents(r);
    r.Register<LevelContext>("LevelContext");
    r.Register<LocalizedText>("LocalizedText");
    // What every level scene must hold; its load fails naming the first one missing.
    LevelContext::Require<BattleManager>("BattleManager");
    // A requirement does not register its type. Each type listed here also needs a Register call;
    // the two currencies get theirs further down.
    LevelContext::Require<GoldCurrency>("GoldCurrency");
    LevelContext::Require<GemCurrency>("GemCurrency");
    LevelContext::Require<CameraManager>("CameraManager");
    LevelContext::Require<UIManager>("UIManager");
    LevelContext::Require<DamageTextPool>("DamageTextPool");
    // Registered inside RegisterBattleComponents, as DamageTextPool is, so neither has a Register
    // line of its own in this function.
    LevelContext::Require<AbilitieManager>("AbilitieManager");
    LevelContext::Require<Commander>("Commander");
    LevelContext::Require<PoolCurrencyGold>("PoolCurrencyGold");
    LevelContext::Require<PoolCurrencyGem>("PoolCurrencyGem");
    LevelContext::Require<OpenBarrackPanel>("OpenBarrackPanel");
    LevelContext::Require<UpgradeBarrackPanel>("UpgradeBarrackPanel");
    LevelContext::Require<OpenTowerPanel>("OpenTowerPanel");
    LevelContext::Require<UpgradeTowerPanel>("UpgradeTowerPanel");
    LevelContext::Require<ClickPanel>("ClickPanel");
    // Hands over a callback instead of loading now: no engine is at hand during registration, so
    // the catalogue is read with the one LevelContext passes in.
    LevelContext::RequireContent([](engine::Engine& e) { EquipmentCatalogue::Load(e); });
    r.Register<BattleManager>("BattleManager");
    r.Register<TiledShape>("TiledShape");
    r.Register<GameInit>("GameInit");
    r.Register<LoaderCanvas>("LoaderCanvas");
    r.Register<GoldCurrency>("GoldCurrency");
    r.Register<GemCurrency>("GemCurrency");
    r.Register<PulseUI>("PulseUI");
    r.Register<DownUpFeedbakcs>("DownUpFeedbakcs");
    r.Register<AnimationWindow>("AnimationWindow");
    r.Register<UIManager>("UIManager");
    r.Register<CustomButton>("CustomButton");
    r.Register<CloseOrOpenTab>("CloseOrOpenTab");
    r.Register<PanelPositionToScreen>("PanelPositionToScreen");
    r.Register<SliceBackground>("SliceBackground");
    r.Register<PoolCurrencyGold>("PoolCurrencyGold");
    r.Register<PoolCurrencyGem>("PoolCurrencyGem");
    r.Register<CameraManager>("CameraManager");
    r.Register<CameraShake>("CameraShake");
    r.Register<engine::Camera>("Camera");
    r.Register<engine::SpriteRenderer>("SpriteRenderer");
    // Also brings in navigation, 2D physics, particles and the camera rig, which is why those
    // engine groups are absent from the calls at the top.
    RegisterBattleComponents(r);
    RegisterBuildingComponents(r);
    RegisterTutorComponents(r);
    RegisterCommanderComponents(r);
    RegisterEquipmentComponents(r);
    RegisterServiceComponents(r);
    RegisterMetaComponents(r);
}

}  // namespace game
