/*
 * Forwards skin building to a CommanderSkin working on this object's skeleton, as the level figure
 * does, but without an animator and without announcing itself to the equipment panel.
 */
#pragma once

#include "commander/CommanderAnimator.hpp"

namespace game {

// The commander's figure in the equipment screen.
class CommanderAnimatorUI : public EquipmentLook {
  public:
    RR_COMPONENT(CommanderAnimatorUI)

    void CreateNewSkin() override { _skin.CreateNewSkin(_skeletonAnimation.Get()); }
    void AddSkin(const std::string& skinName) override {
        _skin.AddSkin(_skeletonAnimation.Get(), skinName);
    }
    const engine::Skin* GetSkin() const { return _skin.skin(); }
    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override {
        // A skeleton that is already set wins; the object is searched only when there is none.
        if (!_skeletonAnimation) _skeletonAnimation = GetComponent<engine::SkeletonAnimation>();
    }
    void Start() override { _skin.CreateEmpty(); }

  private:
    engine::Handle<engine::SkeletonAnimation> _skeletonAnimation;
    std::vector<std::string> _combinedSkins;
    CommanderSkin _skin;
};

}  // namespace game
