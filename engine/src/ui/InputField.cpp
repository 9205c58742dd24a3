/*
 * Edits a UTF-8 string at its end and reports changes and the end of editing through events.
 * Insert filters incoming characters with Accepts and, like Backspace, hands the result to
 * SetText, which stores it, refreshes the label and raises onValueChanged. Activation and
 * deactivation keep focused_ in step with the handle held by EventSystem, so taking the focus ends
 * the edit in the field that had it.
 */
#include "engine/ui/InputField.hpp"

#include <cctype>

#include "engine/Engine.hpp"
#include "engine/ui/EventSystem.hpp"

namespace engine {

namespace {
// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte é counts as 1.
size_t CodePoints(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

bool IsDigit(const std::string& ch) {
    return ch.size() == 1 && ch[0] >= '0' && ch[0] <= '9';
}
}  // namespace

bool InputField::Accepts(const std::string& current, const std::string& ch) const {
    if (ch == "\n" || ch == "\r" || (ch.size() == 1 && static_cast<unsigned char>(ch[0]) < 0x20))
        return false;
    switch (contentType) {
        case ContentType::Standard:
            return true;
        case ContentType::IntegerNumber:
            // A minus is accepted only as the first character: inserting 1-2 into an empty field
            // gives 12.
            return IsDigit(ch) || (ch == "-" && current.empty());
        case ContentType::DecimalNumber:
            return IsDigit(ch) || (ch == "-" && current.empty()) ||
                   (ch == "." && current.find('.') == std::string::npos);
        case ContentType::Alphanumeric:
            return ch.size() == 1 && std::isalnum(static_cast<unsigned char>(ch[0]));
    }
    return false;
}

void InputField::SetTextWithoutNotify(const std::string& value) {
    text_ = value;
    UpdateLabel();
}

void InputField::SetText(const std::string& value) {
    if (value == text_) return;
    SetTextWithoutNotify(value);
    // The copy keeps the argument fixed if a listener changes text_ during the call.
    const std::string copy = text_;
    onValueChanged.Raise(copy);
}

void InputField::UpdateLabel() {
    if (Text* t = textComponent.Get()) t->text = text_;
    if (Graphic* p = placeholder.Get()) p->SetEnabled(text_.empty());
}

void InputField::ActivateInputField() {
    if (focused_ || !IsInteractable()) return;
    EventSystem& es = engine().Module<EventSystem>();
    // The other field raises its onEndEdit here, before this one is marked as focused.
    if (InputField* other = es.focusedInputField(); other && other != this)
        other->DeactivateInputField();
    focused_ = true;
    es.focused_ = Handle<Component>(this);
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the event goes out, so a listener that deactivates the field again returns at
    // once.
    focused_ = false;
    EventSystem& es = engine().Module<EventSystem>();
    if (es.focused_.Get() == this) es.focused_.Reset();
    const std::string copy = text_;
    onEndEdit.Raise(copy);
}

void InputField::Insert(const std::string& utf8) {
    std::string next = text_;
    for (size_t i = 0; i < utf8.size();) {
        size_t len = 1;
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        if (lead >= 0xF0)
            len = 4;
        else if (lead >= 0xE0)
            len = 3;
        else if (lead >= 0xC0)
            len = 2;
        const std::string ch = utf8.substr(i, len);
        i += len;
        if (characterLimit > 0 && CodePoints(next) >= size_t(characterLimit)) break;
        if (Accepts(next, ch)) next += ch;
    }
    SetText(next);
}

void InputField::Backspace() {
    if (text_.empty()) return;
    // Steps back over continuation bytes to the lead byte, so a whole character goes: for a, é (3
    // bytes) cut moves from 2 to 1 and leaves a.
    size_t cut = text_.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(text_[cut]) & 0xC0) == 0x80) --cut;
    SetText(text_.substr(0, cut));
}

void InputField::Submit() {
    DeactivateInputField();
}

void InputField::OnPointerClick(const PointerEvent&) {
    ActivateInputField();
}

void InputField::OnEnable() {
    UpdateLabel();
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    DeactivateInputField();
}

void InputField::Serialize(Archive& a) {
    Selectable::Serialize(a);
    a("textComponent", textComponent);
    a("placeholder", placeholder);
    a("contentType", contentType);
    a("characterLimit", characterLimit);
    std::string t = text_;
    a("text", t);
    // Loading raises no event and leaves the label alone; OnEnable refreshes it.
    if (a.Loading()) text_ = t;
}

}  // namespace engine
