/*
 * Maps each type onto the preferences store: int, float and string pass straight through, while
 * 64-bit integers and bools are written as text. GetLong and GetBool read that text back through
 * ParseDecimal, which yields no value unless the whole text is a number.
 */
#include "foundation/Saves.hpp"

#include <charconv>
#include <optional>

namespace game {

namespace {

// The whole text must be a decimal integer (an optional sign, then digits) within range.
std::optional<int64_t> ParseDecimal(std::string_view text) {
    // std::from_chars takes a minus sign but no plus, so the plus is removed by hand: "+7" gives
    // 7, and "+-7" is refused.
    const bool plus = !text.empty() && text.front() == '+';
    if (plus) text.remove_prefix(1);
    if (text.empty() || (plus && text.front() == '-')) return std::nullopt;
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number out of range sets `ec`, and trailing text as in "12a" leaves `end` short of the
    // end.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

void Saves::AddInt(std::string_view key, int value) {
    _prefs.SetInt(key, value);
}

void Saves::AddLong(std::string_view key, int64_t value) {
    _prefs.SetString(key, std::to_string(value));
}

void Saves::AddFloat(std::string_view key, float value) {
    _prefs.SetFloat(key, value);
}

void Saves::AddString(std::string_view key, std::string_view value) {
    _prefs.SetString(key, value);
}

void Saves::AddBool(std::string_view key, bool value) {
    _prefs.SetString(key, value ? "1" : "0");
}

int Saves::GetInt(std::string_view key) const {
    return _prefs.GetInt(key, 0);
}

int64_t Saves::GetLong(std::string_view key) const {
    if (!_prefs.HasKey(key)) return 0;
    return ParseDecimal(_prefs.GetString(key)).value_or(0);
}

float Saves::GetFloat(std::string_view key) const {
    return _prefs.GetFloat(key, 0.0f);
}

std::string Saves::GetString(std::string_view key) const {
    return _prefs.GetString(key);
}

bool Saves::GetBool(std::string_view key) const {
    if (!_prefs.HasKey(key)) return false;
    // The number is compared, not the text, so "01" is true, while "2" and "true" are false.
    return ParseDecimal(_prefs.GetString(key)) == int64_t{1};
}

void Saves::RemoveSave(std::string_view key) {
    _prefs.DeleteKey(key);
}

void Saves::DeleteSaves() {
    _prefs.DeleteAll();
}

}  // namespace game
