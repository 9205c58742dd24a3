/*
 * Loads a CSV table of translated texts and looks them up by key in the chosen language. ParseCsv
 * splits the text into records, LoadTableText checks them and builds one row of texts per key, and
 * Get reads the row at the current language's index. Bad content throws a ContentError naming the
 * file and place, while gaps found during lookup merely warn and fall back. A table must be loaded
 * before SetLanguage can succeed, and listeners hear of changes through languageChanged.
 */
#include "engine/Localization.hpp"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace engine {

namespace {

struct CsvRecord {
    int line = 0;  // where the record starts
    std::vector<std::string> fields;
    bool blank = false;  // an empty line: one unquoted empty field
};

// Here row is a line number in the file, which runs ahead of the record count when quoted fields
// span lines. Columns count from 1; a column of 0 is left out of the message.
[[noreturn]] void Fail(const std::string& file, int row, int column, const std::string& problem) {
    throw ContentError(file, "row " + std::to_string(row),
                       column > 0 ? "column " + std::to_string(column) : "", problem);
}

// The lead byte tells how many continuation bytes follow, and each of those adds six bits. The
// bytes C3 A9 start with 3 and give 3 * 64 + 0x29 = 0xE9.
bool ValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t extra = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // i + extra is the last byte of the sequence, so a sequence cut off by the end of the text
        // fails here before any read past it.
        if (i + extra >= s.size()) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and values past the last code point.
        static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // C0 80, for example, decodes to 0, which is below the two-byte minimum of 0x80 and so is
        // refused as overlong.
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

// Quoted fields may hold commas, doubled quotes and line breaks (CRLF inside them becomes LF).
std::vector<CsvRecord> ParseCsv(std::string_view text, const std::string& file) {
    // Drops a UTF-8 byte order mark. Left in, it would join the first field, and a quoted first
    // field would fail for a quote in its middle.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<CsvRecord> records;
    const size_t n = text.size();
    size_t i = 0;
    int line = 1;
    // A carriage return without a line feed after it is not a line end and stays in the field as
    // text.
    auto atLineEnd = [&](size_t at) {
        return at < n &&
               (text[at] == '\n' || (text[at] == '\r' && at + 1 < n && text[at + 1] == '\n'));
    };
    // Call it only where atLineEnd holds. It also runs inside quoted fields, which keeps line
    // equal to the real line in the file.
    auto skipLineEnd = [&] {
        i += text[i] == '\r' ? 2 : 1;
        ++line;
    };
    while (i < n) {
        CsvRecord rec;
        rec.line = line;
        bool lastQuoted = false;
        // One pass per field. A comma starts another pass even at the end of the text, so "a,"
        // gives two fields, the second empty.
        while (true) {
            const int column = int(rec.fields.size()) + 1;
            const int fieldLine = line;
            std::string field;
            lastQuoted = i < n && text[i] == '"';
            if (lastQuoted) {
                ++i;
                while (true) {
                    // Reports the line where the field opened, since by now line may have run to
                    // the end of the file.
                    if (i >= n) Fail(file, fieldLine, column, "a quoted field is never closed");
                    const char c = text[i];
                    if (c == '"') {
                        // Two quotes in a row stand for one: the quoted field "a""b" reads as a"b.
                        // A single one closes the field.
                        if (i + 1 < n && text[i + 1] == '"') {
                            field += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    if (atLineEnd(i)) {
                        field += '\n';
                        skipLineEnd();
                        continue;
                    }
                    field += c;
                    ++i;
                }
                // After the closing quote only a comma, a line end or the end of the text may
                // follow.
                if (i < n && text[i] != ',' && !atLineEnd(i))
                    Fail(file, line, column,
                         "text after a closing quote; double a quote inside a quoted field");
            } else {
                while (i < n && text[i] != ',' && !atLineEnd(i)) {
                    if (text[i] == '"')
                        Fail(file, line, column,
                             "a quote inside an unquoted field; quote the field and double the "
                             "quote");
                    field += text[i++];
                }
            }
            if (!ValidUtf8(field)) Fail(file, fieldLine, column, "the text is not valid UTF-8");
            rec.fields.push_back(std::move(field));
            if (i < n && text[i] == ',') {
                ++i;
                continue;
            }
            if (i < n) skipLineEnd();
            break;
        }
        // Blank lines are dropped, but a line holding just a pair of quotes counts as a record
        // with one empty field.
        rec.blank = rec.fields.size() == 1 && rec.fields[0].empty() && !lastQuoted;
        if (!rec.blank) records.push_back(std::move(rec));
    }
    return records;
}

}  // namespace

Localization::Localization(Engine& engine) : engine_(engine) {}

void Localization::WarnOnce(const std::string& key, const std::string& message) const {
    // The insert both tests and records the key, so the same gap does not fill the log when a text
    // is fetched each frame. Loading a table clears the set.
    if (!warned_.insert(key).second) return;
    Engine::Scope scope(engine_);
    Debug::LogWarning(message);
}

void Localization::LoadTable(const std::string& name) {
    if (!tableName_.empty() && name == tableName_) return;
    // "menu" becomes "menu.csv", while a name that has an extension is used as it is.
    const std::string file = std::filesystem::path(name).has_extension() ? name : name + ".csv";
    auto text = engine_.resources.LoadText(file);
    if (!text) throw ContentError(file, "", "", "file not found under the content folder");
    LoadTableText(*text, file);
    // Set last, because LoadTableText clears it. If loading throws, the old table and its name
    // both stay.
    tableName_ = name;
}

// Everything is checked and built in local variables first; the members change only after the last
// check, so a bad table leaves the previous one in use.
void Localization::LoadTableText(std::string_view csv, const std::string& file) {
    const std::vector<CsvRecord> records = ParseCsv(csv, file);
    if (records.empty()) Fail(file, 1, 0, "the table is empty; its first row names the languages");
    const CsvRecord& header = records.front();
    if (header.fields.size() < 2)
        Fail(file, header.line, 2, "the first row needs a key column and at least one language");
    std::vector<std::string> languages(header.fields.begin() + 1, header.fields.end());
    for (size_t c = 0; c < languages.size(); ++c) {
        // Column 1 holds the keys, so language index 0 sits in column 2.
        if (languages[c].empty()) Fail(file, header.line, int(c) + 2, "a language has no name");
        for (size_t d = 0; d < c; ++d)
            if (languages[d] == languages[c])
                Fail(file, header.line, int(c) + 2, "language \"" + languages[c] + "\" repeats");
    }
    std::unordered_map<std::string, std::vector<std::string>> rows;
    std::unordered_map<std::string, int> firstLine;
    for (size_t r = 1; r < records.size(); ++r) {
        const CsvRecord& rec = records[r];
        const size_t want = header.fields.size();
        // The column given is the first one missing or surplus: with 3 wanted, 2 fields report
        // column 3 and 5 fields report column 4.
        if (rec.fields.size() != want)
            Fail(file, rec.line, int(std::min(rec.fields.size(), want)) + 1,
                 "the row has " + std::to_string(rec.fields.size()) + " fields, the first row " +
                     std::to_string(want));
        const std::string& key = rec.fields[0];
        if (key.empty()) Fail(file, rec.line, 1, "the key is empty");
        if (auto it = firstLine.find(key); it != firstLine.end())
            Fail(file, rec.line, 1,
                 "key \"" + key + "\" is already on row " + std::to_string(it->second));
        firstLine[key] = rec.line;
        // The length check above gives each row one text per language, which is why Get can index
        // it without a bounds test.
        rows[key] = std::vector<std::string>(rec.fields.begin() + 1, rec.fields.end());
    }

    languages_ = std::move(languages);
    rows_ = std::move(rows);
    // A table loaded straight from text has no name, so a later LoadTable reads its file even if
    // that name was loaded before.
    tableName_.clear();
    warned_.clear();
    auto indexOf = [&](const std::string& name) -> std::optional<size_t> {
        for (size_t c = 0; c < languages_.size(); ++c)
            if (languages_[c] == name) return c;
        return std::nullopt;
    };
    // English is the fallback, or the first language where the table has no English.
    fallbackIndex_ = indexOf("English").value_or(0);
    // The language carries over by name, since its column may differ in the new table. If it is
    // gone, the fallback becomes current.
    currentIndex_ = indexOf(current_).value_or(fallbackIndex_);
    current_ = languages_[currentIndex_];
    // Raised even if the language stayed the same, because the texts may have changed.
    languageChanged.Raise();
}

bool Localization::SetLanguage(const std::string& language) {
    for (size_t c = 0; c < languages_.size(); ++c) {
        if (languages_[c] != language) continue;
        // Listeners are told only of a real change, and after both fields are set, so a Get from a
        // listener reads the new language. An unknown language returns false and changes nothing.
        const bool changed = c != currentIndex_ || current_ != language;
        currentIndex_ = c;
        current_ = language;
        if (changed) languageChanged.Raise();
        return true;
    }
    return false;
}

// Tries the current language, then the fallback, then returns the key itself. With no table loaded
// there are no rows, so the first branch returns before any index is used.
std::string Localization::Get(const std::string& key) const {
    auto it = rows_.find(key);
    if (it == rows_.end()) {
        WarnOnce("key:" + key, "Localization: no key \"" + key + "\"" +
                                   (languages_.empty() ? " (no table loaded)" : ""));
        return key;
    }
    const std::vector<std::string>& texts = it->second;
    if (!texts[currentIndex_].empty()) return texts[currentIndex_];
    // The language is part of the warning key, so a text missing in two languages is reported once
    // for each.
    WarnOnce("text:" + current_ + ":" + key,
             "Localization: key \"" + key + "\" has no " + current_ + " text");
    if (!texts[fallbackIndex_].empty()) return texts[fallbackIndex_];
    return key;
}

}  // namespace engine
