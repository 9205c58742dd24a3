#pragma once

#include <string>

namespace game {

// The language choice: the stored "Language" and the lookup's current language.
class Localization {
  public:
    static constexpr const char* LanguageKey = "Language";

    // The stored language, or the empty string when none is stored.
    std::string GetCurrentLanguage() const;
    // Applies the stored language, or on the very first run picks one from the device.
    void TranslateProject();
    void SetNewLanguage(const std::string& language);
};

}  // namespace game
