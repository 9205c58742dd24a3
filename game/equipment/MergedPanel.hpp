/*
 * Declares the merge result screen: a small tile component that draws one equipment item, and a
 * panel that arranges such tiles with labels, ability entries and a claim button. The panel takes
 * its content from the merge tiles and the view data given to UpdateView, spreads its presentation
 * over frames with routines, and hears from its animation through the receiver interface. Ids,
 * rarity and reward values are held as plain members, apart from the widgets that display them.
 */
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/Component.hpp"
#include "engine/anim/AnimatorHooks.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "equipment/Equipment.hpp"

namespace engine {
class Animator;
}

namespace game {

// Forward declarations are enough, as this header names these classes only through handles,
// pointers and references.
class AbilitieItem;
class EquipmentItem;
class EquipmentPanel;
class MergeEquipment;
class MergeEquipmentItem;

// One tile of the result screen.
class MergeItem : public engine::Component {
  public:
    RR_COMPONENT(MergeItem)
    void UpdateView(const EquipmentItem& item, const EquipmentViewData& view, int storedLevel);
    void Serialize(engine::Archive& a) override;

  private:
    engine::Handle<engine::Image> _background, _icon;
    engine::Handle<engine::Text> _level;
    std::string _uniqueId;
};

// The merge result: the three materials fly in, the new item appears, its global reward counts
// up, and the claim stores the merge.
class MergedPanel : public engine::Component, public engine::IAnimationEventReceiver {
  public:
    RR_COMPONENT(MergedPanel)

    void UpdateView(const std::vector<MergeEquipmentItem*>& mergeEquipmentItem,
                    const EquipmentViewData& equipmentViewData);
    void Show();
    // A coroutine, so it has to be started through StartCoroutine rather than called like a plain
    // method.
    engine::Routine ShowItems();
    void PlaySound();
    void UpdateGoldReward();
    // The claim.
    void OnClose();
    bool OnAnimationEvent(const std::string& name, const engine::AnimationEventArg& arg) override;

    int GetOldGoldRewardValue() const { return _oldGoldRewardValue; }
    int GetNewGoldRewardValue() const { return _newGoldRewardValue; }
    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;

  private:
    engine::Routine CountUp();

    std::vector<engine::Handle<MergeItem>> _mergeItems;
    std::vector<engine::Handle<engine::GameObject>> _slots;
    engine::Handle<MergeItem> _finalMergeItem;
    engine::Handle<engine::Text> _name, _rare, _globalReward;
    std::vector<engine::Handle<AbilitieItem>> _abilitieItems;
    engine::Handle<engine::Image> _rarePanel;
    engine::Handle<engine::Animator> _animator;
    engine::Handle<MergeEquipment> _mergeEquipment;
    engine::Handle<EquipmentPanel> _equipmentPanel;
    engine::Handle<engine::Button> _claimButton;
    int _idItem = -1;
    RarityEquipment _rarity = RarityEquipment::common;
    int _oldGoldRewardValue = 0;
    int _newGoldRewardValue = 0;
    // Strings rather than handles, so the list stays usable when the tiles that showed these items
    // are gone.
    std::vector<std::string> _materials;  // unique ids: base first
    bool _counted = false;
    // Dropping these tokens ends the connections, so they live as long as the panel.
    std::vector<engine::Subscription> _subscriptions;
};

}  // namespace game
