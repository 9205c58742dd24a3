/*
 * Shows a random picture in a bubble again and again, waiting 3 to 5 seconds between draws.
 * PlayEmoji sets the picture on whichever image or sprite component the icon has, opens the panel
 * and books CloseEmoji, so a bubble is closed again before the loop draws the next.
 */
#include "commander/EmojiPanel.hpp"

#include "engine/Engine.hpp"
#include "engine/SpriteRenderer.hpp"
#include "engine/ui/Image.hpp"
#include "foundation/AnimationWindow.hpp"

namespace game {

void EmojiPanel::Serialize(engine::Archive& a) {
    a("_emojis", _emojis);
    a("_icon", _icon);
    a("_animationWindow", _animationWindow);
    a("_panel", _panel);
    if (!a.Loading()) {
        a("_shownIndex", _shownIndex);
        a("_shownCount", _shownCount);
    }
}

void EmojiPanel::Start() {
    StartCoroutine(EmojiLoop());
}

engine::Routine EmojiPanel::EmojiLoop() {
    while (true) {
        co_await engine::WaitForSeconds(engine().random.Range(3.0f, 5.0f));
        // The last picture is never drawn.
        if (!_emojis.empty()) PlayEmoji(engine().random.Range(0, int(_emojis.size()) - 1));
    }
}

void EmojiPanel::PlayEmoji(int index) {
    if (index < 0 || size_t(index) >= _emojis.size()) return;
    _shownIndex = index;
    ++_shownCount;
    if (_icon) {
        if (auto* image = _icon->GetComponent<engine::Image>())
            image->sprite = _emojis[size_t(index)];
        if (auto* sprite = _icon->GetComponent<engine::SpriteRenderer>())
            sprite->sprite = _emojis[size_t(index)];
    }
    // Shown first: the pop-in is a routine and cannot start on a hidden bubble.
    if (_panel) _panel->SetActive(true);
    if (_animationWindow) _animationWindow->Scale();
    // Drops the close booked by an earlier picture. Otherwise a picture shown 1 s after another
    // would vanish after 0.5 s.
    CancelInvoke("CloseEmoji");
    Invoke("CloseEmoji", 1.5f, [this] { CloseEmoji(); });
}

void EmojiPanel::CloseEmoji() {
    if (_panel) _panel->SetActive(false);
}

}  // namespace game
