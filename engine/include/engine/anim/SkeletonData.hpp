#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Archive.hpp"
#include "engine/anim/Skin.hpp"

namespace engine {

struct SkeletonSlotData {
    std::string name;
    std::string attachment;  // the setup pose's placeholder; empty: the slot shows nothing
};

struct SkeletonEventData {
    std::string name;
    float time = 0;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

// From `time` on, while its animation plays, the slot shows `attachment` (empty: nothing).
struct SkeletonAttachmentKey {
    float time = 0;
    std::string slot;
    std::string attachment;
};

struct SkeletonAnimationData {
    std::string name;
    float duration = 0;
    std::vector<SkeletonEventData> events;           // sorted by time, authored order on ties
    std::vector<SkeletonAttachmentKey> attachments;  // sorted by time, authored order on ties
    // The attachment the keys give the slot at `time`; null when no key of the slot is due.
    const std::string* AttachmentAt(const std::string& slot, float time) const;
};

// A skeleton as data, without bones: slots, skins and animations (a duration and named events at
// times). Shared by every skeletal animation that uses it; immutable once loaded.
//
// JSON: {"slots": [{"name": "hat", "attachment": "hat"}, ...],
//        "skins": {"default": {"hat": "hat_plain"}, "hat_gold": {"hat": "hat_gold"}},
//        "animations": {"attack": {"duration": 0.6,
//                                  "events": [{"name": "shot", "time": 0.3,
//                                              "int": 0, "float": 0, "string": ""}],
//                                  "attachments": [{"time": 0.2, "slot": "hat", "name": "x"}]}}}
class SkeletonData {
  public:
    std::string name;
    std::string file;
    std::vector<SkeletonSlotData> slots;
    std::map<std::string, std::shared_ptr<const Skin>> skins;
    std::map<std::string, SkeletonAnimationData> animations;

    int FindSlot(const std::string& slot) const;
    // Null when there is no such skin.
    std::shared_ptr<const Skin> FindSkin(const std::string& skin) const;
    const Skin* DefaultSkin() const;
    const SkeletonAnimationData* FindAnimation(const std::string& animation) const;

    // Throws ContentError naming the file, the skeleton, skin or animation, and the field.
    static std::shared_ptr<const SkeletonData> FromJson(const Json& node, const std::string& file);
};

}  // namespace engine
