#pragma once

#include <string>

#include "engine/Component.hpp"

namespace game {

// A figure dressed by the worn equipment: the commander on the battlefield and his portrait on
// the equipment screen. The screen rebuilds the look with CreateNewSkin, then one AddSkin per worn
// item in slot order.
class EquipmentLook : public engine::Component {
  public:
    virtual void CreateNewSkin() = 0;
    virtual void AddSkin(const std::string& skinName) = 0;
};

}  // namespace game
