#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Application {
  public:
    std::string version = "0.1.0";
    std::string identifier = "games.rampartriot.app";
    std::string productName = "Rampart Riot";
    std::string systemLanguage = "English";  // the platform's language name
    bool internetReachable = false;
    std::filesystem::path persistentDataPath;
    // The screen in pixels (a phone held upright unless the window says otherwise).
    float screenWidth = 1080;
    float screenHeight = 1920;
    // Addresses asked to open; the window build hands them to the system.
    std::vector<std::string> openedUrls;
    std::function<void(const std::string&)> urlOpener;

    void OpenURL(const std::string& url);
};

// A path inside the data folder; empty when `relative` would leave it (absolute, "..").
std::filesystem::path ConfinedPath(const std::filesystem::path& root, const std::string& relative);

}  // namespace engine
