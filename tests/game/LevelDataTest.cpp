#include <functional>

#include "GameFixture.hpp"
#include "battle/BattleComponents.hpp"
#include "buildings/Barrack.hpp"
#include "buildings/Tower.hpp"
#include "commander/Commander.hpp"
#include "engine/Prefab.hpp"
#include "foundation/BattleManager.hpp"
#include "foundation/TiledLevel.hpp"

using engine::Json;

namespace {

constexpr const char* kFile = "levels/Level_0.tmj";

Json* FindObject(Json& map, const std::string& name) {
    for (auto& layer : map["layers"])
        for (auto& o : layer["objects"])
            if (o["name"] == name) return &o;
    return nullptr;
}

void SetProperty(Json& object, const std::string& name, Json value) {
    for (auto& p : object["properties"])
        if (p["name"] == name) {
            p["value"] = std::move(value);
            return;
        }
}

void RemoveProperty(Json& object, const std::string& name) {
    auto& props = object["properties"];
    for (size_t i = 0; i < props.size(); ++i)
        if (props[i]["name"] == name) {
            props.erase(i);
            return;
        }
}

// A point object of the map moved to world (x, y); the map is 24 units tall at 32 pixels each.
void MovePoint(Json& object, float x, float y) {
    object["x"] = x * 32;
    object["y"] = (24 - y) * 32;
}

class LevelDataTest : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        game::PrepareBattleEngine(*engine);
        map = engine->resources.LoadJson(kFile);
    }
    // What loading the scene does: map to nodes, templates expanded, objects built and woken.
    void Load(const Json& m) {
        const Json nodes = game::TiledLevel::ToNodes(*engine, m, kFile);
        std::vector<Json> expanded;
        for (const auto& n : nodes) expanded.push_back(engine::Prefab::Expand(*engine, n, kFile));
        engine::Prefab::BuildRoots(*engine, engine->scenes.CreateScene("Level_0"), expanded, kFile);
    }
    Json map;
};

TEST_F(LevelDataTest, TheShippedLevelHasWhatItsBattleNeeds) {
    ASSERT_NO_THROW(Load(map));
    engine::Scene& scene = *engine->scenes.activeScene();
    auto count = [&](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        int n = 0;
        scene.ForEach([&](engine::GameObject& g) { n += g.GetComponent<T>() != nullptr; });
        return n;
    };
    EXPECT_GE(count((game::Barrack*)nullptr), 3);
    EXPECT_GE(count((game::Tower*)nullptr), 2);
    EXPECT_EQ(count((game::Commander*)nullptr), 1);
    EXPECT_EQ(count((game::BattleManager*)nullptr), 1);
    // Each site's references stay inside its own object.
    auto* b1 = scene.Find("Barrack_1")->GetComponent<game::Barrack>();
    auto* b2 = scene.Find("Barrack_2")->GetComponent<game::Barrack>();
    EXPECT_TRUE(b1->GetCommnaderPoint()->IsChildOf(&b1->gameObject()));
    EXPECT_TRUE(b2->GetCommnaderPoint()->IsChildOf(&b2->gameObject()));
}

struct MapFault {
    const char* name;
    std::function<void(Json&)> damage;
    const char* object;
    const char* field;
};

class MapFaultTest : public LevelDataTest, public ::testing::WithParamInterface<MapFault> {};

TEST_P(MapFaultTest, FailsWithOneErrorNamingFileObjectAndField) {
    const MapFault& f = GetParam();
    f.damage(map);
    try {
        Load(map);
        FAIL() << "the damaged map loaded";
    } catch (const engine::ContentError& e) {
        EXPECT_EQ(e.file, kFile);
        EXPECT_EQ(e.object, f.object);
        EXPECT_EQ(e.field, f.field);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, MapFaultTest,
    ::testing::Values(
        MapFault{"BarrackWithoutPrice",
                 [](Json& m) { RemoveProperty(*FindObject(m, "Barrack_2"), "_priceOpen"); },
                 "Barrack_2.Barrack", "_priceOpen"},
        MapFault{"BarrackWithoutWarrior",
                 [](Json& m) { RemoveProperty(*FindObject(m, "Barrack_1"), "_unitPrefab"); },
                 "Barrack_1.Barrack", "_unitPrefab"},
        MapFault{"BarrackWithUnknownWarrior",
                 [](Json& m) {
                     SetProperty(*FindObject(m, "Barrack_1"), "_unitPrefab", "templates/Nobody");
                 },
                 "Barrack_1.Barrack", "_unitPrefab"},
        MapFault{"TowerWithoutDamage",
                 [](Json& m) { RemoveProperty(*FindObject(m, "Tower_2"), "_damage"); },
                 "Tower_2.Tower", "_damage"},
        MapFault{"EmptyLevels",
                 [](Json& m) { SetProperty(*FindObject(m, "Tower_1"), "_maxLevels", "[]"); },
                 "Tower_1.Tower", "_maxLevels"},
        MapFault{"FallingLevels",
                 [](Json& m) { SetProperty(*FindObject(m, "Barrack_3"), "_maxLevels", "[5, 3]"); },
                 "Barrack_3.Barrack", "_maxLevels"},
        MapFault{"PostOffTheField",
                 [](Json& m) { MovePoint(*FindObject(m, "Post_3"), 4.5f, 23.9f); }, "Post_3",
                 "position"},
        MapFault{"PostOnAnObstacle",
                 [](Json& m) { MovePoint(*FindObject(m, "Post_2"), 4.5f, 16.2f); }, "Post_2",
                 "position"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
