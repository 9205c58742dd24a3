#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "buildings/Barrack.hpp"
#include "buildings/Building.hpp"
#include "buildings/Tower.hpp"
#include "engine/Component.hpp"
#include "engine/Event.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "foundation/CustomButton.hpp"

namespace game {

// One global upgrade of the level, bought once with gold; the purchase is stored under
// "upgrade_item_{id}_is_buy" and re-applied when the level is built again.
class UpgradeItem : public engine::Component {
  public:
    // After a purchase.
    engine::Event<> Purchased;

    static std::string SaveKey(int id);

    bool GetIsBuy() const { return _isBuy; }
    int64_t GetInitPrice() const { return _initPrice; }
    int GetId() const { return _id; }
    std::string GetName() const;
    std::string GetDescription() const;
    std::string GetIcon() const;

    // Reads the stored purchase; a bought item applies its effect again and hides.
    void Load();
    void Save();
    void RemoveSave();
    void UpdateView();
    void UpdatePrice();
    // Not bought, on offer, and the gold covers the price.
    bool CheckTryUpgrade() const;
    // The screen shows the item: its view, and the stat kinds write their description.
    virtual void OnShown() { UpdateView(); }
    virtual void OnBuy() {}
    virtual void GetReward() {}
    virtual void AddUpgrade() {}

    void Serialize(engine::Archive& a) override;

  protected:
    // False where the item cannot be bought at all now (a construction whose site is taken).
    virtual bool OnOffer() const { return true; }
    // The gold covers the price; the wallet is the level's.
    bool Affordable() const;
    // The coin sound, the payment and GetReward in one store transaction, then Purchased.
    void Pay();
    void MarkBought();
    void Awake() override;
    void OnEnable() override { OnShown(); }
    void Start() override;

    int _id = 0;
    int64_t _initPrice = 0;
    std::string _analyticsStageKey;
    bool _isBuy = false;
    engine::Handle<CustomButton> _customButton;
    engine::Handle<engine::Button> _buyButton;
    engine::Handle<engine::Text> _price;
    engine::Handle<engine::Text> _name;
    engine::Handle<engine::Text> _description;
    engine::Handle<engine::Image> _icon;

  private:
    engine::Subscription _goldChanged;
    std::vector<engine::Subscription> _clicks;
};

// The four upgrades that multiply (or divide) a stat of listed barracks and towers. A kind says
// which stat, its words and whether it knows the "all barracks" forms and towers at all.
class StatUpgradeItem : public UpgradeItem {
  public:
    void OnShown() override;
    void OnBuy() override;
    void GetReward() override;
    void AddUpgrade() override;
    // "x2 damage (Barracks 1)" as the kind and its lists give it.
    std::string DescriptionText() const;
    // The "upgrades" value of the analytics event.
    std::string AnalyticsValue() const;
    float GetPrecentUpgrade() const { return _precentUpgrade; }

    void Serialize(engine::Archive& a) override;

  protected:
    struct Words {
        const char* analytics;  // "Damage"
        const char* key;        // "upgrade_damage_description"
        const char* allKey;     // "upgrade_damage_all_description"; null: no "all" form
        bool towers;            // the kind lists towers
    };
    virtual const Words& KindWords() const = 0;
    virtual void Apply(Barrack& barrack) const = 0;
    virtual void Apply(Tower&) const {}
    // The integer part of the factor, as the multiplying kinds use it.
    int Factor() const { return int(_precentUpgrade); }

    std::vector<engine::Handle<Barrack>> _barracks;
    std::vector<engine::Handle<Tower>> _towers;
    float _precentUpgrade = 1;

  private:
    // "Barracks1" / "Tower2" / "All" as the kind's rule picks it.
    bool UsesAllForm() const;
    bool UsesTowerForm() const;
    int FirstId() const;
};

class UpgradeDamageItem : public StatUpgradeItem {
  public:
    RR_COMPONENT(UpgradeDamageItem)

  protected:
    const Words& KindWords() const override;
    void Apply(Barrack& barrack) const override;
    void Apply(Tower& tower) const override;
};

class UpgradeHealthItem : public StatUpgradeItem {
  public:
    RR_COMPONENT(UpgradeHealthItem)

  protected:
    const Words& KindWords() const override;
    void Apply(Barrack& barrack) const override;
};

class UpgradeRewardAttackItem : public StatUpgradeItem {
  public:
    RR_COMPONENT(UpgradeRewardAttackItem)

  protected:
    const Words& KindWords() const override;
    void Apply(Barrack& barrack) const override;
    void Apply(Tower& tower) const override;
};

class UpgradeTimeSpawnItem : public StatUpgradeItem {
  public:
    RR_COMPONENT(UpgradeTimeSpawnItem)

  protected:
    const Words& KindWords() const override;
    void Apply(Barrack& barrack) const override;
    void Apply(Tower& tower) const override;
};

// Builds a site at once. Never on offer, nor charged, for a site already ordered, building or
// open: the gold would buy nothing.
class AddConstructionUpgradeItem : public UpgradeItem {
  public:
    RR_COMPONENT(AddConstructionUpgradeItem)
    void OnBuy() override;
    void GetReward() override;
    void Serialize(engine::Archive& a) override;

  protected:
    bool OnOffer() const override;

  private:
    engine::Handle<Building> _building;
};

}  // namespace game
