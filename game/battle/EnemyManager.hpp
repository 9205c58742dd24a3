#pragma once

#include <string>

#include "engine/Component.hpp"

namespace game {

class BattleManager;
class DelayPanel;

// A plain spawner: copies of one enemy template every `_delay` seconds into the shared table of
// eight slots; nothing once the table is full. Its enemies keep the template's own strength.
class EnemyManager : public engine::Component {
  public:
    RR_COMPONENT(EnemyManager)
    int CreatedCount() const { return _created; }
    void Serialize(engine::Archive& a) override;

  protected:
    void Start() override;

  private:
    engine::Routine SummonRoutine();

    float _delay = 3;
    std::string _enemy;
    engine::Handle<engine::GameObject> _summonPosition;
    engine::Handle<engine::GameObject> _parent;
    engine::Handle<BattleManager> _battleManager;
    engine::Handle<DelayPanel> _delayPanel;
    int _created = 0;
};

}  // namespace game
