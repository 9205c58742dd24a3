/*
 * Records and forwards requests to open a URL, and joins relative paths to a root, returning an
 * empty path for those it refuses.
 */
#include "engine/Application.hpp"

#include "engine/Debug.hpp"

namespace engine {

void Application::OpenURL(const std::string& url) {
    openedUrls.push_back(url);
    Debug::Log("Open URL: " + url);
    if (urlOpener) urlOpener(url);
}

std::filesystem::path ConfinedPath(const std::filesystem::path& root, const std::string& relative) {
    const std::filesystem::path rel(relative);
    if (relative.empty() || rel.is_absolute() || rel.has_root_name()) return {};
    // Compares whole components: "a..b" passes, "a/../b" does not.
    for (const auto& part : rel)
        if (part == ".." || part == ".") return {};
    return root / rel;
}

}  // namespace engine
