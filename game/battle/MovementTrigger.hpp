#pragma once

#include "engine/Component.hpp"
#include "engine/Trigger2D.hpp"

namespace game {

// A leash zone: an enemy whose collider enters it turns back to its post. Its trigger outline is
// the map shape (TiledShape) unless the object already has a polygon or box collider.
class MovementTrigger : public engine::Component, public engine::ITriggerReceiver2D {
  public:
    RR_COMPONENT(MovementTrigger)
    void OnTriggerEnter2D(engine::Collider2D& other) override;

  protected:
    void Awake() override;
};

}  // namespace game
