/*
 * Picks a language, switches the engine's text table to it and stores the choice, so the next
 * TranslateProject takes the stored one and no longer asks the device.
 */
#include "foundation/Localization.hpp"

#include "engine/Localization.hpp"
#include "foundation/Saves.hpp"

namespace game {

std::string Localization::GetCurrentLanguage() const {
    return Saves::Get().GetString(LanguageKey);
}

void Localization::TranslateProject() {
    const std::string stored = GetCurrentLanguage();
    if (!stored.empty()) {
        SetNewLanguage(stored);
        return;
    }
    const std::string& device = engine::Engine::Current().application.systemLanguage;
    // A device set to German, for example, gets English.
    SetNewLanguage(device == "Russian" ? "Russian" : "English");
}

void Localization::SetNewLanguage(const std::string& language) {
    auto& table = engine::Engine::Current().Module<engine::Localization>();
    try {
        table.LoadTable("Localization");
    } catch (const std::exception& e) {
        // A failed load is only logged, and the steps below still run.
        engine::Debug::LogError(e.what());
    }
    if (!table.SetLanguage(language))
        engine::Debug::LogWarning("The localization table has no language \"" + language + "\"");
    Saves::Get().AddString(LanguageKey, language);
}

}  // namespace game
