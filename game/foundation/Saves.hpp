#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/PlayerPrefs.hpp"

namespace game {

// The game's typed view of the preferences store. Bools are stored as the strings "1" and "0",
// 64-bit integers as decimal text; a missing key, or a value that does not decode, reads as 0,
// 0.0, false or the empty string. Every write is committed before it returns.
class Saves {
  public:
    explicit Saves(engine::PlayerPrefs& prefs) : _prefs(prefs) {}

    // The current engine's instance, created on first use over its store.
    static Saves& Get();

    void AddInt(std::string_view key, int value);
    void AddLong(std::string_view key, int64_t value);
    void AddFloat(std::string_view key, float value);
    void AddString(std::string_view key, std::string_view value);
    void AddBool(std::string_view key, bool value);

    int GetInt(std::string_view key) const;
    int64_t GetLong(std::string_view key) const;
    float GetFloat(std::string_view key) const;
    std::string GetString(std::string_view key) const;
    bool GetBool(std::string_view key) const;

    void RemoveSave(std::string_view key);
    void DeleteSaves();

    // Writes that must land together: `auto batch = saves.Batch();` before them.
    engine::PlayerPrefs::Batch Batch() { return engine::PlayerPrefs::Batch(_prefs); }

  private:
    engine::PlayerPrefs& _prefs;
};

}  // namespace game
