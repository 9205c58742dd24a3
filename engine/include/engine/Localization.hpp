#pragma once

#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/Event.hpp"

namespace engine {

// Key → text in the current language, from a CSV table (UTF-8, optional BOM, quoting with "" as
// the escaped quote; commas and line breaks allowed inside quotes). The first row is
// "key,<language>,<language>..."; every later row has the same number of fields. Blank lines are
// skipped. One per engine: engine.Module<Localization>().
class Localization : public FrameModule {
  public:
    explicit Localization(Engine& engine);

    // Reads "<name>.csv" from the content folder; loading the table already loaded does nothing.
    // Throws ContentError on a missing file or bad data, whose object is "row N" (the line of the
    // file) and field "column M" (the field number, from 1); the old table then stays.
    void LoadTable(const std::string& name);
    // The same from text in memory; `file` names it in errors.
    void LoadTableText(std::string_view csv, const std::string& file);

    // False, keeping the current language, when the table has no such column.
    bool SetLanguage(const std::string& language);
    // Empty until a table is loaded. A new table keeps the current language when it has it, else
    // takes "English", else its first language.
    const std::string& CurrentLanguage() const { return current_; }
    const std::vector<std::string>& Languages() const { return languages_; }

    // A missing key gives the key itself, an empty cell the English text (or the first
    // language's); each gap is warned about once.
    std::string Get(const std::string& key) const;
    bool HasKey(const std::string& key) const { return rows_.count(key) != 0; }

    // After the language or the table changed.
    Event<> languageChanged;

  private:
    void WarnOnce(const std::string& key, const std::string& message) const;

    Engine& engine_;
    std::string tableName_;
    std::vector<std::string> languages_;
    std::unordered_map<std::string, std::vector<std::string>> rows_;
    std::string current_;
    size_t currentIndex_ = 0;
    size_t fallbackIndex_ = 0;
    mutable std::set<std::string> warned_;
};

}  // namespace engine
