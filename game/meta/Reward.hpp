#pragma once

#include <string>

#include "engine/Archive.hpp"
#include "engine/ui/EnumCodec.hpp"

namespace game {

enum class TypeReward { gold = 0, gem = 1, equipment = 2 };

inline const char* TypeRewardName(TypeReward type) {
    switch (type) {
        case TypeReward::gold:
            return "gold";
        case TypeReward::gem:
            return "gem";
        case TypeReward::equipment:
            return "equipment";
    }
    return "unknown";
}

// One line of received rewards. A non-empty `valueText` is shown instead of the count.
struct Reward {
    TypeReward typeReward = TypeReward::gold;
    int count = 0;
    std::string valueText;
    std::string icon;    // picture, for equipment
    int id = 0;          // catalogue id, for equipment
    std::string Rariry;  // rarity name of an equipment reward
    // Already in the store when shown: the panel's tap only closes it.
    bool credited = false;
    void Serialize(engine::Archive& a) {
        a("typeReward", typeReward);
        a("count", count);
        a("valueText", valueText);
        a("icon", icon);
        a("id", id);
        a("Rariry", Rariry);
    }
};

// The look of one reward type on the reward panel.
struct RewardData {
    game::TypeReward TypeReward = TypeReward::gold;
    std::string Background;
    std::string Icon;
    void Serialize(engine::Archive& a) {
        a("TypeReward", TypeReward);
        a("Background", Background);
        a("Icon", Icon);
    }
};

}  // namespace game

namespace engine {
RR_ENUM_NAMES(game::TypeReward, "gold", "gem", "equipment");
}  // namespace engine
