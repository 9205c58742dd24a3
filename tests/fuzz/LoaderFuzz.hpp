#pragma once

// The bodies of the loader fuzz targets, shared with the test that replays their corpora. Each
// returns when the input loads or is rejected with a ContentError; anything else escapes (an
// exception of another kind, a crash, a sanitizer report) and is a finding.

#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Game.hpp"
#include "battle/BattleComponents.hpp"
#include "engine/Engine.hpp"
#include "engine/Prefab.hpp"
#include "engine/Scene.hpp"
#include "engine/anim/AnimationModule.hpp"
#include "engine/anim/AnimatorController.hpp"
#include "engine/anim/SkeletonData.hpp"
#include "foundation/TiledLevel.hpp"

namespace fuzz {

// An engine set up as the game's, over `content`, with its data in a folder of its own.
inline std::unique_ptr<engine::Engine> MakeLoaderEngine(const std::filesystem::path& content,
                                                        const std::filesystem::path& data) {
    std::filesystem::create_directories(data);
    engine::EngineConfig config;
    config.contentDir = content;
    config.dataDir = data;
    auto e = std::make_unique<engine::Engine>(config);
    engine::Engine::Scope scope(*e);
    game::ConfigureEngine(*e);
    game::PrepareBattleEngine(*e);
    e->scenes.CreateScene("Fuzz");
    return e;
}

// The engine of a fuzz target's process, made at its first input.
inline engine::Engine& ProcessEngine(const std::string& target, const char* content) {
    static const auto engine =
        MakeLoaderEngine(content, std::filesystem::temp_directory_path() /
                                      ("rr-fuzz-" + target + "-" + std::to_string(::getpid())));
    return *engine;
}

// Input as JSON, or nothing when it is not (the reader's own errors are not the loaders').
inline bool ParseInput(const uint8_t* data, size_t size, engine::Json& out) {
    out = engine::Json::parse(data, data + size, nullptr, false);
    return !out.is_discarded();
}

// Builds `roots` into a fresh scene, which lets go of the previous input's objects.
inline void Build(engine::Engine& e, const std::vector<engine::Json>& roots,
                  const std::string& file) {
    engine::Prefab::BuildRoots(e, e.scenes.CreateScene("Fuzz"), roots, file);
}

// A Tiled map: turned into nodes and built, as a level load does.
inline void TiledMap(engine::Engine& e, const uint8_t* data, size_t size) {
    engine::Engine::Scope scope(e);
    engine::Json map;
    if (!ParseInput(data, size, map)) return;
    try {
        const engine::Json nodes = game::TiledLevel::ToNodes(e, map, "levels/Fuzz.tmj");
        Build(e, std::vector<engine::Json>(nodes.begin(), nodes.end()), "levels/Fuzz.tmj");
    } catch (const engine::ContentError&) {
    }
}

// A template (an object node that may name the shipped templates): expanded and built.
inline void Template(engine::Engine& e, const uint8_t* data, size_t size) {
    engine::Engine::Scope scope(e);
    engine::Json node;
    if (!ParseInput(data, size, node)) return;
    try {
        Build(e, {engine::Prefab::Expand(e, node, "templates/Fuzz.json")}, "templates/Fuzz.json");
    } catch (const engine::ContentError&) {
    }
}

// Animation data: read as a controller (its clips from the shipped content), a skeleton and a
// clip; each reader rejects what is not its kind.
inline void Animation(engine::Engine& e, const uint8_t* data, size_t size) {
    engine::Engine::Scope scope(e);
    engine::Json node;
    if (!ParseInput(data, size, node)) return;
    auto& service = e.Module<engine::AnimationModule>();
    try {
        engine::AnimatorController::FromJson(
            node, "animations/controllers/Fuzz.json",
            [&](const std::string& clip) { return service.LoadClip(clip); },
            [&](const engine::AnimatorBehaviourData& b, const std::string& f,
                const std::string& state,
                const std::string& field) { service.CreateBehaviour(b, f, state, field); });
    } catch (const engine::ContentError&) {
    }
    try {
        engine::SkeletonData::FromJson(node, "animations/skeletons/Fuzz.json");
    } catch (const engine::ContentError&) {
    }
    try {
        engine::AnimationClip::FromJson(node, "animations/clips/Fuzz.json", "Fuzz");
    } catch (const engine::ContentError&) {
    }
}

}  // namespace fuzz
