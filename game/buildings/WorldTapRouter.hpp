#pragma once

#include "engine/Engine.hpp"

namespace game {

class Building;

// Hands taps that reach the world (no widget took them) to the building sites under them: to
// the site's cell when it has one, else to the building's own tap handler.
class WorldTapRouter : public engine::Component {
  public:
    RR_COMPONENT(WorldTapRouter)

    // The building whose tap radius holds the world point, nearest first; null for none.
    static Building* BuildingAt(engine::Engine& engine, engine::Vec3 world);
    // The building the tap reached, or null.
    Building* TapWorld(engine::Vec3 world);
    Building* TapScreen(engine::Vec2 screen);
    // While a guided step runs only its site (or none) takes taps; the others stay as they are.
    void Lock(Building* only);
    void Unlock();
    bool IsLocked() const { return _locked; }

  protected:
    void Start() override;

  private:
    bool _locked = false;
    engine::Handle<Building> _only;
};

}  // namespace game
