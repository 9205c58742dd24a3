#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Game.hpp"
#include "TestFolder.hpp"
#include "engine/Engine.hpp"

// An engine with every game component registered, a fresh data folder and an empty scene.
class GameFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        dataDir = TestFolder("rr-game");
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        clock = std::make_shared<engine::ManualWallClock>(
            *engine::ParseIso8601("2026-12-23T09:00:00Z"));
        engine = MakeEngine(dataDir);
        scope = std::make_unique<engine::Engine::Scope>(*engine);
    }
    // An engine over the data folder `folder` with the fixture's content and wall clock, every
    // game component registered and an empty scene.
    std::unique_ptr<engine::Engine> MakeEngine(const std::filesystem::path& folder) {
        engine::EngineConfig config;
        config.dataDir = folder;
        config.contentDir = contentDir;
        config.wallClock = clock;
        auto made = std::make_unique<engine::Engine>(config);
        const engine::Engine::Scope current(*made);
        game::ConfigureEngine(*made);
        made->scenes.CreateScene("Test");
        return made;
    }
    void TearDown() override {
        scope.reset();
        // The engine takes its own scope to tear down and leaves no current engine behind; a
        // scope around it would restore the pointer to the engine it just destroyed.
        engine.reset();
        std::filesystem::remove_all(dataDir);
    }
    std::vector<engine::Json> Traffic() const {
        std::vector<engine::Json> out;
        std::ifstream in(dataDir / "traffic.jsonl");
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) out.push_back(engine::Json::parse(line));
        return out;
    }
    // Sets a component's fields by name as a scene file would, references by object path.
    template <class T>
    void LoadFields(T* c, const engine::Json& fields) {
        std::vector<std::function<void(const engine::ReferenceResolver&)>> fixups;
        auto a = engine::Archive::ForLoad(fields, "t", "obj", &fixups);
        c->Serialize(a);
        struct R : engine::ReferenceResolver {
            engine::Engine* e;
            engine::GameObject* FindObject(const std::string& p) const override {
                return e->Find(p);
            }
        } r;
        r.e = engine.get();
        for (auto& f : fixups) f(r);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Frame(1.0f / 60);
    }

    std::filesystem::path dataDir;
    // A fixture may point this at a changed copy before SetUp.
    std::filesystem::path contentDir = RR_TEST_CONTENT_DIR;
    std::shared_ptr<engine::ManualWallClock> clock;
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<engine::Engine::Scope> scope;
};
