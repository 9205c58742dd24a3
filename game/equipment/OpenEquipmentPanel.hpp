#pragma once

#include <string>
#include <vector>

#include "engine/Component.hpp"
#include "engine/Event.hpp"
#include "engine/ui/Button.hpp"
#include "equipment/OpenEquipmentItem.hpp"

namespace game {

class AnimationWindow;

// At the first start of a level, the catalogue entries that open at it, highest rarity first.
// Shown once per level ("first_open_level_{0}"); at a later start it closes at once.
class OpenEquipmentPanel : public engine::Component {
  public:
    RR_COMPONENT(OpenEquipmentPanel)
    // Raised when the panel closes, or at start when it has been shown before.
    engine::Event<> Closed;

    static std::string ShownKey(int level);

    void CreateItems();
    void SortingToRare();
    void OnClose();

    bool IsOpen() const { return _panel && _panel->activeInHierarchy(); }
    engine::GameObject* CloseButton() const;
    // The tiles in their shown order.
    std::vector<OpenEquipmentItem*> Items() const;
    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;
    void Start() override;

  private:
    engine::Handle<engine::GameObject> _panel;
    engine::Handle<AnimationWindow> _animationWindow;
    engine::Handle<engine::GameObject> _container;
    engine::Handle<engine::Button> _closeButton;
    std::string _openEquipmentItem;  // the tile template
    int _level = 0;
    std::vector<engine::Handle<OpenEquipmentItem>> _openEquipmentItems;
};

}  // namespace game
