#pragma once

#include <map>
#include <string>

namespace engine {

// Maps slots to the attachments they show. A combined skin is a new named skin to which others
// are added in order; a later one overrides the attachments of an earlier one.
class Skin {
  public:
    explicit Skin(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    void SetAttachment(const std::string& slot, const std::string& attachment) {
        attachments_[slot] = attachment;
    }
    // Null when this skin has nothing for the slot.
    const std::string* GetAttachment(const std::string& slot) const {
        auto it = attachments_.find(slot);
        return it == attachments_.end() ? nullptr : &it->second;
    }
    void AddSkin(const Skin& other) {
        for (const auto& [slot, attachment] : other.attachments_) attachments_[slot] = attachment;
    }
    void Clear() { attachments_.clear(); }
    const std::map<std::string, std::string>& attachments() const { return attachments_; }

  private:
    std::string name_;
    std::map<std::string, std::string> attachments_;
};

}  // namespace engine
