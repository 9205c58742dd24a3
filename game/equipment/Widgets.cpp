/*
 * Shared helpers for interface code: the click sound, button subscriptions, localized text, colour
 * parsing and two label effects. They keep no state of their own; subscriptions go into the
 * caller's token list and the effects run as engine tweens.
 */
#include "equipment/Widgets.hpp"

#include "engine/Engine.hpp"
#include "engine/Localization.hpp"
#include "engine/Tween.hpp"
#include "foundation/AudioManager.hpp"

namespace game::widgets {

void Click() {
    if (auto* audio = game::AudioManager::Get()) audio->PlayClickButton();
}

void OnClick(std::vector<engine::Subscription>& tokens,
             const engine::Handle<engine::Button>& button, std::function<void()> call) {
    // The token must be stored, as it is what keeps the callback connected.
    if (engine::Button* b = button.Get()) tokens.push_back(b->onClick.Subscribe(std::move(call)));
}

std::string Localized(const std::string& key) {
    return engine::Engine::Current().Module<engine::Localization>().Get(key);
}

engine::Color ColorFromHex(const std::string& hex) {
    // Seven characters are '#' and six digits, nine add two digits for alpha.
    const bool shortForm = hex.size() == 7;
    if ((!shortForm && hex.size() != 9) || hex[0] != '#') return {1, 1, 1, 1};
    unsigned long v = 0;
    for (size_t i = 1; i < hex.size(); ++i) {
        const char c = hex[i];
        const int d = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
        if (d < 0) return {1, 1, 1, 1};
        v = v * 16 + unsigned(d);
    }
    // Adds full alpha, so both forms unpack alike: "#ff8000" becomes 0xff8000ff, that is red 1,
    // green 128/255, blue 0, alpha 1.
    if (shortForm) v = (v << 8) | 0xff;
    return {float((v >> 24) & 255) / 255, float((v >> 16) & 255) / 255, float((v >> 8) & 255) / 255,
            float(v & 255) / 255};
}

void PunchLabel(engine::Text& label, float duration) {
    engine::GameObject& g = label.gameObject();
    // Running tweens are stopped first, so quick repeated calls don't stack punches on one label.
    g.engine().Module<engine::TweenModule>().KillTweensOf(g);
    engine::TweenPunchScale(g, {0.2f, 0.2f, 0.2f}, duration, 10, 1);
}

void TintLabel(engine::Text& label, engine::Color tint) {
    // The callbacks hold a handle instead of the reference, because the label may be destroyed
    // while the tint is still running.
    engine::Handle<engine::Text> h(&label);
    auto get = [h] { return h ? h->color : engine::Color{1, 1, 1, 1}; };
    auto set = [h](engine::Color c) {
        if (h) h->color = c;
    };
    engine::TweenColor(get, set, tint, 0.2f, &label).OnComplete([get, set, h] {
        if (h) engine::TweenColor(get, set, {1, 1, 1, 1}, 0.2f, h.Get());
    });
}

}  // namespace game::widgets
