/*
 * Ties the component classes of the screens around the battle to the text names they are
 * registered under. The caller passes in the registry, which receives one entry per class, and
 * nothing is kept here. Some classes share a header with a related one, so the include list is
 * shorter than the list of registrations.
 */
#include "meta/MetaComponents.hpp"

#include "engine/Engine.hpp"
#include "meta/BottomBar.hpp"
#include "meta/DailyRewardButton.hpp"
#include "meta/DailyRewardCanvas.hpp"
#include "meta/DailyRewardItem.hpp"
#include "meta/DebugPanel.hpp"
#include "meta/GemStoreItem.hpp"
#include "meta/GoldStoreItem.hpp"
#include "meta/OfflineRewardsCanvas.hpp"
#include "meta/RewardGoldBonusButton.hpp"
#include "meta/RewardPanel.hpp"
#include "meta/RewardPanelItem.hpp"
#include "meta/SettingsCanvas.hpp"
#include "meta/TimerPanel.hpp"
#include "meta/UpgradeItem.hpp"
#include "meta/UpgradePanel.hpp"
#include "meta/WinPanel.hpp"

namespace game {

// The text is written out by hand and is not derived from the type, so renaming a class leaves its
// registered name as it was. In each entry here the two are spelled the same, and a new component
// needs both its header above and a line below.
void RegisterMetaComponents(engine::ComponentRegistry& r) {
    r.Register<WinPanel>("WinPanel");
    r.Register<RewardPanel>("RewardPanel");
    r.Register<RewardPanelItem>("RewardPanelItem");
    r.Register<UpgradeDamageItem>("UpgradeDamageItem");
    r.Register<UpgradeHealthItem>("UpgradeHealthItem");
    r.Register<UpgradeRewardAttackItem>("UpgradeRewardAttackItem");
    r.Register<UpgradeTimeSpawnItem>("UpgradeTimeSpawnItem");
    r.Register<AddConstructionUpgradeItem>("AddConstructionUpgradeItem");
    r.Register<UpgradePanel>("UpgradePanel");
    r.Register<AdUpgradeItem>("AdUpgradeItem");
    r.Register<OfflineRewardsCanvas>("OfflineRewardsCanvas");
    r.Register<RewardGoldBonusButton>("RewardGoldBonusButton");
    // Declared in RewardGoldBonusButton.hpp beside the button that opens it.
    r.Register<RewardGoldBonusPanel>("RewardGoldBonusPanel");
    r.Register<GoldStoreItem>("GoldStoreItem");
    r.Register<GemStoreItem>("GemStoreItem");
    r.Register<SettingsCanvas>("SettingsCanvas");
    r.Register<BottomBar>("BottomBar");
    r.Register<BottomButton>("BottomButton");
    r.Register<BagButton>("BagButton");
    r.Register<StoreButton>("StoreButton");
    r.Register<UpgradeButton>("UpgradeButton");
    r.Register<DungeonButton>("DungeonButton");
    r.Register<WaitUpdatePanel>("WaitUpdatePanel");
    r.Register<DailyRewardCanvas>("DailyRewardCanvas");
    r.Register<DailyRewardItem>("DailyRewardItem");
    r.Register<DailyRewardGemItem>("DailyRewardGemItem");
    r.Register<DailyRewardChestItem>("DailyRewardChestItem");
    r.Register<DailyRewardEquipmentItem>("DailyRewardEquipmentItem");
    r.Register<DailyRewardButton>("DailyRewardButton");
    r.Register<TimerPanel>("TimerPanel");
    r.Register<DebugPanel>("DebugPanel");
    r.Register<DebugEquipmentItem>("DebugEquipmentItem");
}

}  // namespace game
