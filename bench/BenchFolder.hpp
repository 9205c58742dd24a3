#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

// An empty folder of this process under the system's temporary folder, for a bench's data.
inline std::filesystem::path FreshFolder(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("rr-bench-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}
