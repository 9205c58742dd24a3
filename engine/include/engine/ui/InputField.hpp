#pragma once

#include <string>

#include "engine/ui/EnumCodec.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Text.hpp"

namespace engine {

// A one-line text input. A click focuses it; the event system then sends it typed text, and a
// submit or a press anywhere else ends the edit.
class InputField : public Selectable, public IPointerClickHandler {
  public:
    RR_COMPONENT(InputField)
    enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric };

    Handle<Text> textComponent;   // shows the text
    Handle<Graphic> placeholder;  // shown only while the text is empty
    ContentType contentType = ContentType::Standard;
    int characterLimit = 0;  // in code points; 0: none

    Event<const std::string&> onValueChanged;
    // Raised with the text when an edit ends (submit, focus lost, DeactivateInputField).
    Event<const std::string&> onEndEdit;

    const std::string& text() const { return text_; }
    // Replaces the text as given (no filtering), raising onValueChanged when it changes.
    void SetText(const std::string& value);
    void SetTextWithoutNotify(const std::string& value);
    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();

    // Typing while focused: characters the content type refuses, or beyond the limit, are dropped.
    void Insert(const std::string& utf8);
    void Backspace();
    void Submit();

    void OnPointerClick(const PointerEvent& e) override;
    void Serialize(Archive& a) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    bool Accepts(const std::string& current, const std::string& character) const;
    void UpdateLabel();
    std::string text_;
    bool focused_ = false;
};

RR_ENUM_NAMES(InputField::ContentType, "Standard", "IntegerNumber", "DecimalNumber",
              "Alphanumeric");

}  // namespace engine
