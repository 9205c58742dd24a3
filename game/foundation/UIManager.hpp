#pragma once

#include "engine/Engine.hpp"

namespace game {

// Whether a building panel is open, and two events for scene buttons.
class UIManager : public engine::Component {
  public:
    RR_COMPONENT(UIManager)
    static UIManager* Get();
    engine::Event<> Opened;
    engine::Event<> Closed;
    void Open() { Opened.Raise(); }
    void Close() { Closed.Raise(); }
    bool IsOpen() const { return _isOpen; }
    void SetIsOpen(bool value) { _isOpen = value; }
    void Serialize(engine::Archive& a) override { a("_isOpen", _isOpen); }

  protected:
    void Awake() override { engine::TakeSlotIfEmpty(this); }

  private:
    bool _isOpen = false;
};

inline UIManager* UIManager::Get() {
    return engine::Engine::Current().InstanceSlot<UIManager>().Get();
}

}  // namespace game
