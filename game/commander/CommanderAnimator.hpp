#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Component.hpp"
#include "engine/anim/Animator.hpp"
#include "engine/anim/SkeletonAnimation.hpp"
#include "engine/anim/Skin.hpp"
#include "equipment/EquipmentLook.hpp"

namespace game {

// Builds the commander's combined skin from skin names on one skeleton.
class CommanderSkin {
  public:
    // A new combined skin "combinedSkin" holding the skeleton's "default" skin, applied.
    void CreateNewSkin(engine::SkeletonAnimation* skeleton);
    // Adds one of the skeleton's skins and applies; nothing without a skeleton or a combined skin.
    void AddSkin(engine::SkeletonAnimation* skeleton, const std::string& skinName);
    // At start; keeps a skin the equipment screen has already built.
    void CreateEmpty() {
        if (!_skin) _skin = std::make_shared<engine::Skin>("combinedSkin");
    }
    const engine::Skin* skin() const { return _skin.get(); }
    // The skins combined so far, "default" first.
    const std::vector<std::string>& parts() const { return _parts; }

  private:
    void Apply(engine::SkeletonAnimation& skeleton);
    std::shared_ptr<engine::Skin> _skin;
    std::vector<std::string> _parts;
};

// The commander's figure in the level: skins, walking speed and facing.
class CommanderAnimator : public EquipmentLook {
  public:
    RR_COMPONENT(CommanderAnimator)

    void PlayMove(float speed);
    void SetIsFront(bool value);
    void SetSpeedAnimator(float speed);
    void CreateNewSkin() override { _skin.CreateNewSkin(_skeletonAnimation.Get()); }
    void AddSkin(const std::string& skinName) override {
        _skin.AddSkin(_skeletonAnimation.Get(), skinName);
    }
    const engine::Skin* GetSkin() const { return _skin.skin(); }
    engine::Animator* GetAnimator() const { return _animator.Get(); }
    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override {
        if (!_skeletonAnimation) _skeletonAnimation = GetComponent<engine::SkeletonAnimation>();
        if (!_animator) _animator = GetComponent<engine::Animator>();
    }
    // Dressed by the equipment screen of its level, once it knows him.
    void Start() override;

  private:
    engine::Handle<engine::SkeletonAnimation> _skeletonAnimation;
    std::vector<std::string> _combinedSkins;
    engine::Handle<engine::Animator> _animator;
    CommanderSkin _skin;
};

}  // namespace game
