#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "engine/Archive.hpp"

namespace engine {

// Authored data by resource path ("Morvask/MKSettings", "templates/Warrior") under content/.
class Resources {
  public:
    std::filesystem::path root;

    bool Exists(const std::string& path, const std::string& extension = ".json") const;
    // The whole file, or nothing when it is absent or the path leaves the content folder.
    std::optional<std::string> LoadText(const std::string& pathWithExtension) const;
    // Parsed once and cached; throws ContentError naming the file when it is not JSON.
    const Json& LoadJson(const std::string& path);
    std::filesystem::path FullPath(const std::string& pathWithExtension) const;
    void ClearCache() { cache_.clear(); }

  private:
    std::map<std::string, Json> cache_;
};

}  // namespace engine
