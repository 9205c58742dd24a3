/*
 * Fills one reward tile's widgets and remembers which reward it stands for. Both view methods take
 * the background from the reward data and differ in where the icon comes from; the count has its
 * own call, so neither of them touches it.
 */
#include "meta/RewardPanelItem.hpp"

namespace game {

void RewardPanelItem::Serialize(engine::Archive& a) {
    a("_icon", _icon);
    a("_background", _background);
    a("_count", _count);
    a("_typeReward", _typeReward);
    a("_id", _id);
}

void RewardPanelItem::UpdateView(const RewardData& rewardInfo) {
    _typeReward = rewardInfo.TypeReward;
    if (_background) _background->sprite = rewardInfo.Background;
    if (_icon) _icon->sprite = rewardInfo.Icon;
}

void RewardPanelItem::UpdateViewForUnit(const RewardData& rewardInfo, const std::string& iconUnit,
                                        int id) {
    _typeReward = rewardInfo.TypeReward;
    if (_background) _background->sprite = rewardInfo.Background;
    if (_icon) _icon->sprite = iconUnit;
    _id = id;
}

void RewardPanelItem::UpdateCount(const std::string& value) {
    if (_count) _count->text = value;
}

}  // namespace game
