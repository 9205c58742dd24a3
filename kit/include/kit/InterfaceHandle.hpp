#pragma once

#include "engine/Handle.hpp"

namespace morvask {

// A weak reference to an interface: null once the scene object that implements it is destroyed.
// An implementation that is no scene object cannot be watched and counts as alive.
template <class Interface>
class InterfaceHandle {
  public:
    InterfaceHandle() = default;
    explicit InterfaceHandle(Interface& target)
        : target_(&target), object_(dynamic_cast<const engine::Object*>(&target)) {
        watched_ = object_ != nullptr;
    }

    Interface* Get() const { return !watched_ || object_ ? target_ : nullptr; }

  private:
    Interface* target_ = nullptr;
    engine::Handle<const engine::Object> object_;
    bool watched_ = false;
};

}  // namespace morvask
