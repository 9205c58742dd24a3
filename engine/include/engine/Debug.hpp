#pragma once

#include <string>
#include <string_view>

#include "engine/Event.hpp"

namespace engine {

enum class LogType { Log, Warning, Error, Exception };

// Log lines go to the current engine's listeners and to standard error.
class Debug {
  public:
    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
    static void LogException(std::string_view message);
    static void Write(LogType type, std::string_view message);
};

// Per engine: the log-message listener and where lines are echoed.
class LogHub {
  public:
    Event<const std::string&, const std::string&, LogType> logMessageReceived;
    bool echoToStderr = true;
    LogType minimumEchoed = LogType::Log;
};

}  // namespace engine
