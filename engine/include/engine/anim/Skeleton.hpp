#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/SkeletonData.hpp"
#include "engine/anim/Skin.hpp"

namespace engine {

// The posable part of a skeletal animation: which attachment every slot shows. A slot resolves
// its setup placeholder through the current skin, falling back to the data's "default" skin.
class Skeleton {
  public:
    // Drops the skin and puts every slot in the setup pose.
    void SetData(std::shared_ptr<const SkeletonData> data);
    const SkeletonData* data() const { return data_.get(); }

    // A skin of the data by name; false, with a warning, when there is none.
    bool SetSkin(const std::string& name);
    // Keeps the skin itself, so later changes to a combined skin show after the next
    // SetSlotsToSetupPose. Setting the skin already set does nothing. Otherwise a slot that shows
    // the old skin's attachment switches to the new skin's, if it has one; with no old skin every
    // slot with a setup placeholder takes the new skin's attachment, if it has one.
    void SetSkin(std::shared_ptr<const Skin> skin);
    const Skin* skin() const { return skin_.get(); }

    void SetSlotsToSetupPose();

    // What the slot shows; empty for none, or when there is no such slot.
    std::string GetAttachment(const std::string& slot) const;

  private:
    std::string Resolve(size_t slot) const;

    std::shared_ptr<const SkeletonData> data_;
    std::shared_ptr<const Skin> skin_;
    std::vector<std::string> attachments_;  // per slot
};

}  // namespace engine
