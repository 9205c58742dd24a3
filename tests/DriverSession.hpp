#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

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

// The session's answer to one driver line, parsed (it throws on text that is not UTF-8); null for
// a line that gets no answer.
inline nlohmann::json Ask(app::HeadlessSession& session, const std::string& line) {
    const auto text = session.driver.AnswerLine(line);
    return text ? nlohmann::json::parse(*text) : nlohmann::json();
}

// The built-in player builds until the castle falls and is switched off at the win panel, so a
// test's player takes over there; false when the castle never fell.
inline bool AutoplayUntilTheWinPanel(app::HeadlessSession& session) {
    auto ask = [&](const std::string& line) { return Ask(session, line); };
    if (!ask("autoplay on").value("ok", false)) return false;
    bool won = false;
    for (int i = 0; i < 2400 && !won; ++i) {
        ask("advance 0.5");
        won = ask("get Canvas/WinPanel").value("active", false);
    }
    ask("autoplay off");
    return won;
}
