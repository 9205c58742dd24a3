#pragma once

#include "buildings/BuildingCell.hpp"

namespace game {

class Barrack;

// A barrack's cell; it tells when it was pressed.
class BarrckCell : public BuildingCell {
  public:
    RR_COMPONENT(BarrckCell)
    engine::Event<> Opened;

    BarrckCell() : BuildingCell("_barrack") {}
    void Press() override { OpenBarrack(); }
    void OpenBarrack();
    // Clears the barrack's panel mark and closes both of its panels.
    void CloseBarrack();
    Barrack* GetBarrack() const;

  protected:
    void Start() override;

  private:
    engine::Subscription _opened;
};

}  // namespace game
