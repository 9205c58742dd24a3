/*
 * Sends each message to the current engine's listeners and, depending on its settings, to stderr.
 * Without an engine the message goes straight to stderr.
 */
#include "engine/Debug.hpp"

#include <cstdio>

#include "engine/Engine.hpp"

namespace engine {

void Debug::Log(std::string_view m) {
    Write(LogType::Log, m);
}
void Debug::LogWarning(std::string_view m) {
    Write(LogType::Warning, m);
}
void Debug::LogError(std::string_view m) {
    Write(LogType::Error, m);
}
void Debug::LogException(std::string_view m) {
    Write(LogType::Exception, m);
}

void Debug::Write(LogType type, std::string_view message) {
    // Indexed by the value of LogType, so the order must match the enum.
    static const char* const kPrefix[] = {"", "[Warning] ", "[Error] ", "[Exception] "};
    Engine* e = Engine::TryCurrent();
    const std::string text(message);
    // Listeners hear each message; the echo settings limit stderr alone.
    if (e) e->log.logMessageReceived.Raise(text, std::string(), type);
    if (!e || (e->log.echoToStderr && int(type) >= int(e->log.minimumEchoed)))
        std::fprintf(stderr, "%s%s\n", kPrefix[int(type)], text.c_str());
}

}  // namespace engine
