#pragma once

#include <filesystem>
#include <memory>

#include "app/Driver.hpp"
#include "app/Options.hpp"

// A booted headless session in this process, as `rampart --headless` runs one, without echoing
// the log; null when the boot scene did not load.
inline std::unique_ptr<app::HeadlessSession> BootSession(const std::filesystem::path& data,
                                                         const std::filesystem::path& content) {
    app::Options options;
    options.headless = true;
    options.dataDir = data.string();
    options.contentDir = content.string();
    auto session = std::make_unique<app::HeadlessSession>(options);
    session->game.engine().log.echoToStderr = false;
    if (!session->game.Boot()) return nullptr;
    return session;
}
