#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/PlayerPrefs.hpp"

// The store as a crash would leave it at this moment: a copy of the file and its write-ahead log,
// opened on its own. The game's store keeps every other handle off the file itself.
inline std::unique_ptr<engine::PlayerPrefs> OpenCopyAsOnDisk(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    const fs::path dir = file.parent_path() / "on-disk-copy";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path copy = dir / file.filename();
    fs::copy_file(file, copy);
    const fs::path wal = file.string() + "-wal";
    if (fs::exists(wal)) fs::copy_file(wal, copy.string() + "-wal");
    return std::make_unique<engine::PlayerPrefs>(copy, [](const std::string&) {});
}
