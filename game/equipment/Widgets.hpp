#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "engine/Handle.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"

// Small setters over references an authored screen may leave empty.
namespace game::widgets {

inline void SetText(const engine::Handle<engine::Text>& label, const std::string& text) {
    if (engine::Text* t = label.Get()) t->text = text;
}

inline void SetSprite(const engine::Handle<engine::Image>& image, const std::string& sprite) {
    if (engine::Image* i = image.Get()) i->sprite = sprite;
}

inline void Show(const engine::Handle<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* g = object.Get()) g->SetActive(shown);
}

// The interface click sound.
void Click();
// Runs `call` on each click of the button, for as long as `tokens` lives; nothing without one.
void OnClick(std::vector<engine::Subscription>& tokens,
             const engine::Handle<engine::Button>& button, std::function<void()> call);

// The current language's text of `key`.
std::string Localized(const std::string& key);

// "#rrggbb" or "#rrggbbaa"; white for anything else.
engine::Color ColorFromHex(const std::string& hex);

// Stops the label's running effects and punches its scale by 0.2 (10 vibrations, elasticity 1).
void PunchLabel(engine::Text& label, float duration);
// Tints the label to `tint` in 0.2 s, then back to white in 0.2 s.
void TintLabel(engine::Text& label, engine::Color tint);

}  // namespace game::widgets
