#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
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
    bool IsLoaded(const std::string& path) const { return cache_.count(path) != 0; }
    // A template with its nested templates merged in, kept so spawning the same kind again costs
    // no file checks and no merging.
    const Json* ExpandedTemplate(const std::string& path) const {
        auto it = expanded_.find(path);
        return it == expanded_.end() ? nullptr : &it->second;
    }
    const Json& KeepExpandedTemplate(const std::string& path, Json expanded) {
        return expanded_.insert_or_assign(path, std::move(expanded)).first->second;
    }
    // Templates whose every field has been read once (Prefab::CheckTemplate).
    bool TemplateChecked(const std::string& path) const { return checked_.count(path) != 0; }
    void MarkTemplateChecked(const std::string& path, bool checked) {
        if (checked)
            checked_.insert(path);
        else
            checked_.erase(path);
    }
    void ClearCache() {
        cache_.clear();
        expanded_.clear();
        checked_.clear();
    }

  private:
    std::map<std::string, Json> cache_;
    std::map<std::string, Json> expanded_;
    std::set<std::string> checked_;
};

}  // namespace engine
