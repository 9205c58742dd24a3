/*
 * Merges named skins of one skeleton into a single combined skin, and passes walking speed and
 * facing to the animator. CreateNewSkin starts the set afresh and must come before the AddSkin
 * calls for the parts; each part that is found is merged and the result applied again. Start then
 * hands this figure to the equipment panel, if there is one.
 */
#include "commander/CommanderAnimator.hpp"
#include "engine/Debug.hpp"
#include "equipment/EquipmentPanel.hpp"

namespace game {

void CommanderSkin::Apply(engine::SkeletonAnimation& skeleton) {
    skeleton.skeleton.SetSkin(std::shared_ptr<const engine::Skin>(_skin));
    // Comes after SetSkin so that the slots are reset with the new skin already in place.
    skeleton.skeleton.SetSlotsToSetupPose();
}

void CommanderSkin::CreateNewSkin(engine::SkeletonAnimation* skeleton) {
    _skin = std::make_shared<engine::Skin>("combinedSkin");
    _parts.clear();
    // Without skeleton data the combined skin stays empty, with no parts, and is not applied.
    if (!skeleton || !skeleton->skeleton.data()) return;
    if (auto base = skeleton->skeleton.data()->FindSkin("default")) {
        _skin->AddSkin(*base);
        _parts.push_back("default");
    }
    Apply(*skeleton);
}

void CommanderSkin::AddSkin(engine::SkeletonAnimation* skeleton, const std::string& skinName) {
    if (!skeleton || !_skin || !skeleton->skeleton.data()) return;
    auto part = skeleton->skeleton.data()->FindSkin(skinName);
    if (!part) {
        engine::Debug::LogWarning("the commander has no skin \"" + skinName + "\"");
        return;
    }
    _skin->AddSkin(*part);
    _parts.push_back(skinName);
    Apply(*skeleton);
}

void CommanderAnimator::Serialize(engine::Archive& a) {
    a("_skeletonAnimation", _skeletonAnimation);
    a("_combinedSkins", _combinedSkins);
    a("_animator", _animator);
    a.State("_skin", _skin.parts());
}

void CommanderAnimator::Start() {
    // Comes before the panel learns of this figure: AddSkin does nothing while there is no
    // combined skin.
    _skin.CreateEmpty();
    if (EquipmentPanel* panel = EquipmentPanel::Get()) panel->SetCommanderAnimator(this);
}

void CommanderAnimator::PlayMove(float speed) {
    if (_animator) _animator->SetFloat("Speed", speed);
}

void CommanderAnimator::SetIsFront(bool value) {
    if (_animator) _animator->SetBool("IsFront", value);
}

void CommanderAnimator::SetSpeedAnimator(float speed) {
    if (_animator) _animator->speed = speed;
}

}  // namespace game
