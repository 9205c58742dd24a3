#pragma once

#include <string>
#include <vector>

#include "engine/Component.hpp"

namespace game {

class AnimationWindow;

// The bubble over the commander that shows a random picture every few seconds.
class EmojiPanel : public engine::Component {
  public:
    RR_COMPONENT(EmojiPanel)

    // Shows picture `index` for 1.5 s; an index outside the pictures shows nothing.
    void PlayEmoji(int index);
    void CloseEmoji();
    int GetShownIndex() const { return _shownIndex; }
    int GetShownCount() const { return _shownCount; }
    void Serialize(engine::Archive& a) override;

  protected:
    void Start() override;

  private:
    engine::Routine EmojiLoop();

    std::vector<std::string> _emojis;
    engine::Handle<engine::GameObject> _icon;
    engine::Handle<AnimationWindow> _animationWindow;
    engine::Handle<engine::GameObject> _panel;
    int _shownIndex = -1;
    int _shownCount = 0;
};

}  // namespace game
