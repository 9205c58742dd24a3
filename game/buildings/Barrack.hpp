#pragma once

#include "engine/Engine.hpp"

namespace game {

// A barrack site; once the game has ended it summons nobody.
class Barrack : public engine::Component {
  public:
    RR_COMPONENT(Barrack)
    void SetIsEndGame() { _isEndGame = true; }
    bool GetIsEndGame() const { return _isEndGame; }
    void Serialize(engine::Archive& a) override {
        a("_id", _id);
        a("_isEndGame", _isEndGame);
    }

  private:
    int _id = 0;
    bool _isEndGame = false;
};

}  // namespace game
