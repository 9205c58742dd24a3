/*
 * Switches a button between two looks and toggles a tab object. UpdateView changes sprite, text
 * colour and press feedback together, so a button that looks disabled also starts no new scale
 * animation.
 */
#include "foundation/CustomButton.hpp"

#include "engine/Engine.hpp"
#include "engine/Tween.hpp"

namespace game {

void CustomButton::Serialize(engine::Archive& a) {
    a("_button", _button);
    a("_canPressSprite", _canPressSprite);
    a("_notPressSprite", _notPressSprite);
    a("_canPressColor", _canPressColor);
    a("_notPressColor", _notPressColor);
    a("_buttonTexts", _buttonTexts);
    a("_downUpFeedbakcs", _downUpFeedbakcs);
}

void CustomButton::UpdateView(bool isCanPress) {
    if (_button) _button->sprite = isCanPress ? _canPressSprite : _notPressSprite;
    UpdateColor(isCanPress ? _canPressColor : _notPressColor);
    if (_downUpFeedbakcs) _downUpFeedbakcs->SetIsTry(isCanPress);
}

void CustomButton::UpdateColor(engine::Color color) {
    for (auto& t : _buttonTexts)
        if (t) t->color = color;
}

void CustomButton::ResetScale() {
    // Tweens are killed before the scale is written; one still running would overwrite the 1 on
    // its next step.
    engine().Module<engine::TweenModule>().KillTweensOf(gameObject());
    transform().localScale = engine::Vec3::One();
}

void CloseOrOpenTab::CloseOrOpen() {
    if (Tab) Tab->SetActive(!Tab->activeSelf());
}

}  // namespace game
