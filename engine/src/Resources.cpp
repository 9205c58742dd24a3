/*
 * Maps content paths to files under the content root and loads them as text or JSON. Lookups go
 * through FullPath, and an empty result from it counts as no such file. LoadJson keeps each parsed
 * document, so later requests for the same path don't read the file again.
 */
#include "engine/Resources.hpp"

#include <fstream>
#include <sstream>

#include "engine/Application.hpp"

namespace engine {

std::filesystem::path Resources::FullPath(const std::string& pathWithExtension) const {
    return ConfinedPath(root, pathWithExtension);
}

bool Resources::Exists(const std::string& path, const std::string& extension) const {
    const auto full = FullPath(path + extension);
    std::error_code ec;
    return !full.empty() && std::filesystem::is_regular_file(full, ec);
}

std::optional<std::string> Resources::LoadText(const std::string& pathWithExtension) const {
    const auto full = FullPath(pathWithExtension);
    if (full.empty()) return std::nullopt;
    std::ifstream in(full, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A path without an extension gets .json, so units/orc reads units/orc.json. The cache key stays
// as the caller wrote it, so the two spellings are kept as separate documents. Failures aren't
// cached.
const Json& Resources::LoadJson(const std::string& path) {
    auto it = cache_.find(path);
    if (it != cache_.end()) return it->second;
    const bool hasExtension = std::filesystem::path(path).has_extension();
    const std::string file = hasExtension ? path : path + ".json";
    auto text = LoadText(file);
    if (!text) throw ContentError(file, "", "", "file not found under the content folder");
    Json j;
    try {
        j = Json::parse(*text);
    } catch (const Json::exception& e) {
        // Overflowing numbers (1e400) come as out_of_range, not as parse errors.
        throw ContentError(file, "", "", std::string("not valid JSON: ") + e.what());
    }
    return cache_.emplace(path, std::move(j)).first->second;
}

}  // namespace engine
