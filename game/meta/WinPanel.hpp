#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Component.hpp"
#include "engine/Scene.hpp"
#include "engine/ui/Button.hpp"

namespace game {

class AnimationWindow;
class BoxOpenCanvas;
class Building;

// The panel of a won level: a free chest, or a larger one after a rewarded ad. Closing the chest
// leaves for level `_indexLevel`.
class WinPanel : public engine::Component {
  public:
    RR_COMPONENT(WinPanel)

    void EnableRewards();
    // The free chest button.
    void GetBox();
    // The advertisement chest button; without a watched ad nothing happens.
    void GetAdBox();
    // Loads level `indexLevel` behind the curtain. Once the curtain covers the screen the level's
    // keys are cleared and `indexLevel` stored, in one batch (LeaveLevel), and the new level
    // activates.
    void OnLoadNextLevel(int indexLevel);
    // Resets the level's per-level keys: every site's state, the global upgrades, the gold.
    void RemoveSaveLevel();
    // RemoveSaveLevel and "current_level" = indexLevel in one batch, the clearing first, so a kill
    // at any write leaves either the old level whole or the new one clean.
    void LeaveLevel(int indexLevel);

    int GetIndexLevel() const { return _indexLevel; }
    bool IsLeaving() const { return _isLeaving; }
    engine::GameObject* FreeBoxButton() const;
    engine::GameObject* AdBoxButton() const;
    BoxOpenCanvas* GetBoxOpenCanvas() const { return _boxOpenCanvas.Get(); }
    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;

  private:
    void OpenChest(int count, int indexRarity, const std::string& picture);

    std::vector<engine::Handle<Building>> _barracks;
    std::vector<engine::Handle<Building>> _towers;
    engine::Handle<BoxOpenCanvas> _boxOpenCanvas;
    engine::Handle<AnimationWindow> _animationWindow;
    engine::Handle<engine::Button> _freeBoxButton;
    engine::Handle<engine::Button> _adBoxButton;
    std::string _defaultBox;
    std::string _adBox;
    int _indexLevel = 0;
    std::vector<engine::Handle<engine::GameObject>> _rewards;
    bool _isBoxTaken = false;
    bool _isLeaving = false;
    std::shared_ptr<engine::AsyncOperation> _loading;
};

}  // namespace game
