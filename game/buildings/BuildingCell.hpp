#pragma once

#include "engine/Engine.hpp"

namespace game {

class Building;
class PoopupBarrack;

// The pressable cell beside a building site, with its affordability marker.
class BuildingCell : public engine::Component {
  public:
    // The cell is pressed: it punches its scale, then the site handles the tap.
    virtual void Press();
    // Refreshes the marker: lit when gold buys the site's next step.
    void CheckUpgrade();
    Building* GetSite() const { return _site.Get(); }
    void Serialize(engine::Archive& a) override;

  protected:
    // `siteField` names the reference to the building in the level data.
    explicit BuildingCell(const char* siteField) : _siteField(siteField) {}
    void Awake() override;
    // The marker follows gold and the site's opening from the first frame on.
    void Start() override;
    void Close();

  private:
    const char* _siteField;
    engine::Handle<Building> _site;
    engine::Handle<PoopupBarrack> _poopupBarrack;
    engine::Subscription _goldChanged, _buildUp;
};

}  // namespace game
