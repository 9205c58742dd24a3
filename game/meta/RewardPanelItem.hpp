#pragma once

#include <string>

#include "engine/Component.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "meta/Reward.hpp"

namespace game {

// One tile of the reward panel.
class RewardPanelItem : public engine::Component {
  public:
    RR_COMPONENT(RewardPanelItem)
    // The data's background and icon.
    void UpdateView(const RewardData& rewardInfo);
    // The data's background with a picture of its own (an item's), and the item's catalogue id.
    void UpdateViewForUnit(const RewardData& rewardInfo, const std::string& iconUnit, int id);
    void UpdateCount(const std::string& value);
    game::TypeReward TypeReward() const { return _typeReward; }
    int GetId() const { return _id; }
    std::string CountText() const { return _count ? _count->text : std::string(); }
    void Serialize(engine::Archive& a) override;

  private:
    engine::Handle<engine::Image> _icon;
    engine::Handle<engine::Image> _background;
    engine::Handle<engine::Text> _count;
    game::TypeReward _typeReward = game::TypeReward::gold;
    int _id = 0;
};

}  // namespace game
