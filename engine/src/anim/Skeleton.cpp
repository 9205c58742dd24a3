/*
 * Tracks which attachment name each slot shows, in a list that runs index for index with the
 * data's slots. Setting data sizes the list and fills it from the setup pose, where the current
 * skin is asked first and the default skin second. Changing the skin swaps names in place;
 * SetSlotsToSetupPose discards whatever the slots showed before.
 */
#include "engine/anim/Skeleton.hpp"

#include "engine/Debug.hpp"

namespace engine {

void Skeleton::SetData(std::shared_ptr<const SkeletonData> data) {
    data_ = std::move(data);
    skin_.reset();
    attachments_.assign(data_ ? data_->slots.size() : 0, std::string());
    SetSlotsToSetupPose();
}

bool Skeleton::SetSkin(const std::string& name) {
    auto skin = data_ ? data_->FindSkin(name) : nullptr;
    if (!skin) {
        Debug::LogWarning("Skeleton " + (data_ ? data_->name : std::string("(no data)")) +
                          ": no skin \"" + name + "\"");
        return false;
    }
    SetSkin(std::move(skin));
    return true;
}

void Skeleton::SetSkin(std::shared_ptr<const Skin> skin) {
    if (skin == skin_) return;
    if (data_ && skin) {
        for (size_t i = 0; i < data_->slots.size(); ++i) {
            const std::string& slot = data_->slots[i].name;
            const std::string* next = skin->GetAttachment(slot);
            if (!next) continue;
            if (skin_) {
                const std::string* old = skin_->GetAttachment(slot);
                // Only a slot still showing the old skin's name follows the change: from "hat_red"
                // to "hat_blue", a slot showing anything else keeps it.
                if (old && attachments_[i] == *old) attachments_[i] = *next;
            } else if (!data_->slots[i].attachment.empty()) {
                attachments_[i] = *next;
            }
        }
    }
    skin_ = std::move(skin);
}

std::string Skeleton::Resolve(size_t slot) const {
    const SkeletonSlotData& s = data_->slots[slot];
    // A slot without a setup attachment stays empty here, even if a skin has a name for it.
    if (s.attachment.empty()) return {};
    if (skin_)
        if (const std::string* a = skin_->GetAttachment(s.name)) return *a;
    if (const Skin* d = data_->DefaultSkin())
        if (const std::string* a = d->GetAttachment(s.name)) return *a;
    return {};
}

void Skeleton::SetSlotsToSetupPose() {
    if (!data_) return;
    for (size_t i = 0; i < attachments_.size(); ++i) attachments_[i] = Resolve(i);
}

std::string Skeleton::GetAttachment(const std::string& slot) const {
    if (!data_) return {};
    const int i = data_->FindSlot(slot);
    return i < 0 ? std::string() : attachments_[size_t(i)];
}

}  // namespace engine
