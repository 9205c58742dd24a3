#pragma once

#include "engine/Component.hpp"

namespace game {

// A building site as the battle sees it: the win stops it. The sites themselves live a floor up;
// the battle manager names its barracks through this.
class BattleSite : public engine::Component {
  public:
    // No more work once the battle is over; a site that makes nothing ignores it.
    virtual void SetIsEndGame() {}
};

}  // namespace game
