#pragma once

#include <string>

#include "engine/Component.hpp"
#include "engine/Event.hpp"

namespace game {

// Shows the text table's `_key` in the label beside it, in the current language, and again
// whenever the language changes, so no authored text is written in one language only.
class LocalizedText : public engine::Component {
  public:
    RR_COMPONENT(LocalizedText)
    void Serialize(engine::Archive& a) override;
    const std::string& GetKey() const { return _key; }

  protected:
    void Awake() override;
    void OnEnable() override;

  private:
    void Show();

    std::string _key;
    engine::Subscription _languageChanged;
};

}  // namespace game
