/*
 * Looks `_key` up in the engine's text table and writes the result into the Text on the same
 * object: on waking, on each enable and on each language change.
 */
#include "foundation/LocalizedText.hpp"

#include "engine/Engine.hpp"
#include "engine/Localization.hpp"
#include "engine/ui/Text.hpp"

namespace game {

void LocalizedText::Serialize(engine::Archive& a) {
    a.Required("_key", _key);
    // Only loading is checked, so writing out an empty key passes.
    if (a.Loading() && _key.empty()) a.Fail("_key", "must name a key of the text table");
}

void LocalizedText::Awake() {
    _languageChanged =
        engine().Module<engine::Localization>().languageChanged.Subscribe([this] { Show(); });
    Show();
}

void LocalizedText::OnEnable() {
    Show();
}

void LocalizedText::Show() {
    if (auto* label = gameObject().GetComponent<engine::Text>())
        label->text = engine().Module<engine::Localization>().Get(_key);
}

}  // namespace game
