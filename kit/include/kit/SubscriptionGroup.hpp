#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/Event.hpp"

namespace morvask {

// One handler's subscriptions to several events, ended together when the group is dropped or
// reset; keep it as a member, like a single subscription.
class SubscriptionGroup {
  public:
    SubscriptionGroup() = default;
    explicit SubscriptionGroup(std::vector<engine::Subscription> parts)
        : parts_(std::move(parts)) {}

    void Reset() { parts_.clear(); }
    // True while any part still reaches its event.
    bool Active() const {
        return std::any_of(parts_.begin(), parts_.end(),
                           [](const engine::Subscription& s) { return s.Active(); });
    }

  private:
    std::vector<engine::Subscription> parts_;
};

}  // namespace morvask
