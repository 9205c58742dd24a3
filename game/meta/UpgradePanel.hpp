#pragma once

#include <string>
#include <vector>

#include "buildings/UpgradeBuildingPanel.hpp"
#include "engine/Component.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "foundation/AnimationWindow.hpp"
#include "meta/UpgradeItem.hpp"

namespace engine {
class PlayerPrefs;
}

namespace game {

// An offer window for one upgrade. Its button grants the upgrade only after a rewarded ad.
class AdUpgradeItem : public engine::Component {
  public:
    RR_COMPONENT(AdUpgradeItem)
    void ShowItem(UpgradeItem* item);
    void UpdateItem();
    void OnAdBuy();
    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;

  private:
    engine::Handle<engine::Text> _name, _description;
    engine::Handle<engine::Image> _icon;
    engine::Handle<AnimationWindow> _animationWindow;
    engine::Handle<engine::GameObject> _alert;
    engine::Handle<engine::Button> _adButton, _closeButton;
    engine::Handle<UpgradeItem> _upgradeItem;
    std::vector<engine::Subscription> _clicks;
};

// The level's upgrade screen: every item re-applies its stored purchase once the level's
// buildings have restored their own state, and the list shows affordable unbought items first.
class UpgradePanel : public engine::Component {
  public:
    RR_COMPONENT(UpgradePanel)

    // Raised after any purchase, once the building upgrade panels have redrawn.
    engine::Event<> UpgradesChanged;

    // Every stored global upgrade key ("upgrade_item_{n}_is_buy"), in the store's order; what a
    // level change clears when it has no panel at hand.
    static std::vector<std::string> StoredKeys(engine::PlayerPrefs& prefs);
    static bool IsUpgradeKey(const std::string& key);

    const std::vector<engine::Handle<UpgradeItem>>& GetUpgradeItems() const {
        return _upgradeItems;
    }
    // The display order after the last SortItems.
    const std::vector<engine::Handle<UpgradeItem>>& SortedItems() const { return _sortItems; }
    bool IsOpen() const;
    bool Loaded() const { return _loaded; }

    void OnOpen();
    void OnClose();
    void SortItems();
    // Writes false under every item's key (the level change).
    void RemoveSave();
    // Redraws the building upgrade panels that are showing (a purchase changed the stats they
    // show), then raises UpgradesChanged.
    void UpdateViewUpgradePanel();
    // The first unbought upgrade that gold cannot cover, with no affordable one before it: the
    // candidate for an ad offer. No offer is made.
    UpgradeItem* CheckAdUpgradeItem();

    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;
    void Start() override;

  private:
    engine::Routine LoadItems();
    void LoadNow();

    engine::Handle<engine::GameObject> _panel;
    engine::Handle<AnimationWindow> _animationWindow;
    std::vector<engine::Handle<UpgradeItem>> _upgradeItems;
    engine::Handle<AdUpgradeItem> _adUpgradeItem;
    engine::Handle<engine::Button> _closeButton;
    // The level's own when the content names none.
    engine::Handle<UpgradeBuildingPanel> _upgradeBarrackPanel, _upgradeTowerPanel;
    std::vector<engine::Handle<UpgradeItem>> _sortItems;
    std::vector<engine::Subscription> _subscriptions;
    bool _loaded = false;
};

}  // namespace game
