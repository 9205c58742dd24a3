/*
 * Builds an engine from the caller's options and readies it for its first scene. Construction
 * fills the engine config, registers components and modules, then adds two scene sources and
 * listens for load failures. Boot starts the scene named Boot; a failed load leaves a flag and the
 * latest error text for the caller to read.
 */
#include "Game.hpp"

#include "engine/Prefab.hpp"
#include "engine/Tween.hpp"
#include "engine/anim/AnimationModule.hpp"
#include "engine/audio/AudioModule.hpp"
#include "engine/ui/EventSystem.hpp"
#include "foundation/AnimationState.hpp"
#include "foundation/TiledLevel.hpp"
#include "kit/AppMetricaActivator.hpp"

namespace game {

namespace {
// Any other code, the empty one included, falls back to English.
std::string SystemLanguageName(const std::string& code) {
    if (code == "ru" || code == "Russian") return "Russian";
    return "English";
}
}  // namespace

void ConfigureEngine(engine::Engine& e) {
    RegisterAllComponents(e.registry);
    // Frame-loop modules in a fixed order: input and layout, animation, tweens, sound.
    e.Module<engine::EventSystem>();
    e.Module<engine::AnimationModule>().RegisterBehaviour<AnimationState>("AnimationState");
    e.Module<engine::TweenModule>();
    e.Module<engine::AudioModule>();
}

Game::Game(GameOptions options) {
    engine::EngineConfig config;
    config.contentDir = options.contentDir;
    config.dataDir = options.dataDir;
    config.seed = options.seed;
    config.headless = options.headless;
    config.wallClock = options.wallClock;
    config.systemLanguage = SystemLanguageName(options.language);
    engine_ = std::make_unique<engine::Engine>(config);
    engine::Engine::Scope scope(*engine_);
    ConfigureEngine(*engine_);
    morvask::AppMetricaActivator::Register(*engine_);
    engine::Engine* e = engine_.get();
    engine_->scenes.AddSource(
        {[e](const std::string& name) { return e->resources.Exists("scenes/" + name); },
         [e](const std::string& name) {
             return engine::Prefab::PrepareScene(*e, "scenes/" + name + ".json");
         }});
    engine_->scenes.AddSource(TiledLevel::Source(*engine_));
    // The handler keeps this, which stays valid because a Game can be neither copied nor moved.
    // The flag is never cleared, while a later failure replaces the error text.
    loadFailedSub_ =
        engine_->scenes.loadFailed.Subscribe([this](const std::string&, const std::string& error) {
            loadFailed_ = true;
            lastLoadError_ = error;
        });
}

Game::~Game() {
    engine::Engine::Scope scope(*engine_);
    // Destroyed by hand while the scope is still in force; left to the member destructors, the
    // engine would go after the scope had ended.
    engine_.reset();
}

bool Game::Boot() {
    return engine_->Boot("Boot");
}

}  // namespace game
