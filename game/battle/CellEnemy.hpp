#pragma once

#include "engine/Component.hpp"

namespace game {

// A guard post: holds at most one living enemy, which gets the post's health and damage.
class CellEnemy : public engine::Component {
  public:
    RR_COMPONENT(CellEnemy)
    // The position marker; the post's own object when none is set.
    engine::GameObject* GetCell() const { return _cell ? _cell.Get() : &gameObject(); }
    bool IsAdd() const { return _isAdd; }
    void SetIsAdd(bool value) { _isAdd = value; }
    void Serialize(engine::Archive& a) override;

    double Health = 100;
    double Damage = 1;

  private:
    engine::Handle<engine::GameObject> _cell;
    bool _isAdd = false;
};

}  // namespace game
