#pragma once

namespace engine {
class Engine;
}

namespace morvask {

// Activates AppMetrica once per process, when the application loads and before the first scene.
// No game code calls it; the AppMetrica provider only asks the SDK whether it is activated.
class AppMetricaActivator {
  public:
    static constexpr const char* kFirstLaunchKey = "Morvask_AppMetrica_FirstLaunch";

    // Adds Activate to the engine's before-first-scene hooks.
    static void Register(engine::Engine& engine);

    // Without settings, or with an empty API key while AppMetrica is active, one error line and
    // no activation.
    static void Activate(engine::Engine& engine);

    // True on the first call in the life of the installation, false on every later one.
    static bool IsFirstLaunch(engine::Engine& engine);
};

}  // namespace morvask
