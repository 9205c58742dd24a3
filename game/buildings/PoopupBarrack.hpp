/*
 * Switches a cell's marker on and off, driving an animator flag and the visibility of a child
 * object together. Either may be absent, and the other still works.
 */
#pragma once

#include "engine/Component.hpp"
#include "engine/anim/Animator.hpp"

namespace game {

// The marker of a building cell that says a purchase is affordable.
class PoopupBarrack : public engine::Component {
  public:
    RR_COMPONENT(PoopupBarrack)
    void Activation(bool value);
    bool IsActive() const { return _panel && _panel->activeSelf(); }
    void Serialize(engine::Archive& a) override {
        a("_animator", _animator);
        a("_panel", _panel);
    }

  protected:
    void Awake() override {
        if (!_animator) _animator = GetComponent<engine::Animator>();
        // With no panel named in the level data, the first child serves; a marker without children
        // has no panel, and IsActive is then false.
        if (!_panel && !gameObject().children().empty())
            _panel = gameObject().children().front().get();
    }

  private:
    engine::Handle<engine::Animator> _animator;
    engine::Handle<engine::GameObject> _panel;
};

inline void PoopupBarrack::Activation(bool value) {
    if (_animator) _animator->SetBool("Pulse", value);
    if (_panel) _panel->SetActive(value);
}

}  // namespace game
