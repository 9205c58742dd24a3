/*
 * Checks a level map three ways: it loads with the sites and wiring its battle needs, a damaged
 * copy is refused with an error naming the exact place, and a level left in mid-battle leaves
 * nothing running. The fixture prepares the engine for battle and keeps its own copy of the map.
 * The fault tests damage that copy in place and build it through Load. The other tests register
 * the Tiled source and go through the scene loader, and the source has to be added before
 * LoadScene asks for the level.
 */
#include <functional>

#include "GameFixture.hpp"
#include "battle/BattleComponents.hpp"
#include "battle/BattleManager.hpp"
#include "battle/EnemyCastle.hpp"
#include "battle/Projectile.hpp"
#include "battle/ProjectileEnemie.hpp"
#include "buildings/Barrack.hpp"
#include "buildings/Tower.hpp"
#include "commander/Commander.hpp"
#include "engine/Prefab.hpp"
#include "engine/Scene.hpp"
#include "foundation/AudioManager.hpp"
#include "foundation/LevelContext.hpp"
#include "foundation/Saves.hpp"
#include "foundation/TiledLevel.hpp"

using engine::Json;

namespace {

constexpr const char* kFile = "levels/Level_0.tmj";

// Searches the layers in order and returns the first object of that name, or null. The pointer
// leads into the map itself, so a change made through it damages the map in place. The fault table
// dereferences the result at once, so the names used there must exist in the map.
Json* FindObject(Json& map, const std::string& name) {
    for (auto& layer : map["layers"])
        for (auto& o : layer["objects"])
            if (o["name"] == name) return &o;
    return nullptr;
}

// Overwrites a property that is already there and adds none: with an unknown name the object stays
// as it was, and a fault built on it would show up as a map that loaded. The map itself can be
// passed too, since it has a property list of its own, as the pixelsPerUnit fault does.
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
            // Erasing shifts the later entries down, so the loop ends here instead of going on
            // with its index.
            props.erase(i);
            return;
        }
}

// A point object of the map moved to world (x, y); the map is 24 units tall at 32 pixels each.
void MovePoint(Json& object, float x, float y) {
    object["x"] = x * 32;
    // Map y grows downwards from the top edge and world y upwards from the bottom, hence the flip.
    // World (4.5, 23.9) becomes pixel (144, 3.2), just under the top edge.
    object["y"] = (24 - y) * 32;
}

// A rectangle of the map redrawn as the same outline in polygon form.
Json& AsPolygon(Json& object) {
    // Both sizes are read before the erasures below remove them.
    const float w = object["width"].get<float>(), h = object["height"].get<float>();
    object.erase("width");
    object.erase("height");
    // The corners are relative to the object's own x and y, which stay as they are, so the outline
    // does not move.
    object["polygon"] = Json::array({Json{{"x", 0}, {"y", 0}}, Json{{"x", w}, {"y", 0}},
                                     Json{{"x", w}, {"y", h}}, Json{{"x", 0}, {"y", h}}});
    return object;
}

class LevelDataTest : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        // Comes after the base SetUp, which creates the engine it works on.
        game::PrepareBattleEngine(*engine);
        // Each test gets its own value to damage, so one fault does not leak into the next.
        map = engine->resources.LoadJson(kFile);
    }
    // What loading the scene does: map to expanded nodes, objects built and woken.
    void Load(const Json& m) {
        // Calls both loading steps directly, so a content error from either one reaches the catch
        // in the fault test.
        const Json nodes = game::TiledLevel::ToNodes(*engine, m, kFile);
        const std::vector<Json> roots(nodes.begin(), nodes.end());
        engine::Prefab::BuildRoots(*engine, engine->scenes.CreateScene("Level_0"), roots, kFile);
    }
    Json map;
};

TEST_F(LevelDataTest, TheShippedLevelHasWhatItsBattleNeeds) {
    // Through the scene loader, as the game loads it: the level's context wires the sites.
    engine->scenes.AddSource(game::TiledLevel::Source(*engine));
    ASSERT_TRUE(engine->scenes.LoadScene("Level_0"));
    engine::Scene& scene = *engine->scenes.activeScene();
    ASSERT_EQ(scene.name(), "Level_0");
    // The argument serves only to carry a type: callers pass a typed null pointer, T is the type
    // it points to, and the pointer is never dereferenced. The result is the number of objects
    // that have a T.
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
    // The commander's point must lie under the barrack that names it. Two barracks are checked
    // because references resolved by a shared child name could lead both to the same one.
    EXPECT_TRUE(b1->GetCommnaderPoint()->IsChildOf(&b1->gameObject()));
    EXPECT_TRUE(b2->GetCommnaderPoint()->IsChildOf(&b2->gameObject()));
    // Every site is handed the level's commander and battle without a word in the map, and a
    // designer sees each barrack's cycle in the map.
    auto* commander = scene.Find("Commander")->GetComponent<game::Commander>();
    auto* battle = scene.Find("Battle")->GetComponent<game::BattleManager>();
    scene.ForEach([&](engine::GameObject& g) {
        // Asked for by the base type, so barracks and towers are both found here. Objects that are
        // no site are skipped.
        auto* site = g.GetComponent<game::Building>();
        if (!site) return;
        EXPECT_EQ(site->GetCommander(), commander) << g.name();
        EXPECT_EQ(site->GetBattleManager(), battle) << g.name();
        // Towers stop here; the cycle check below concerns barracks.
        if (!dynamic_cast<game::Barrack*>(site)) return;
        const Json* object = FindObject(map, g.name());
        // A failed ASSERT returns from the lambda, not from the test, so the remaining objects are
        // still visited.
        ASSERT_NE(object, nullptr) << g.name();
        // The value alone would not show where it came from: a default of 4 in the code would pass
        // the check below as well. So the property must also be present in the map.
        bool authored = false;
        for (const auto& p : (*object)["properties"]) authored = authored || p["name"] == "_delay";
        EXPECT_TRUE(authored) << g.name();
        EXPECT_FLOAT_EQ(site->Delay(), 4) << g.name();
    });
}

// One way to damage the map and the place the resulting error must name. The name becomes part of
// the test's name, so it has to be unique and made of letters and digits.
struct MapFault {
    const char* name;
    std::function<void(Json&)> damage;
    // The expected error object: "Barrack_2.Barrack" for a field of a component, "Post_3" for a
    // map object itself, "map" for the map's own properties, or a layer's name.
    const char* object;
    const char* field;
};

class MapFaultTest : public LevelDataTest, public ::testing::WithParamInterface<MapFault> {};

TEST_P(MapFaultTest, FailsWithOneErrorNamingFileObjectAndField) {
    const MapFault& f = GetParam();
    f.damage(map);
    try {
        Load(map);
        // FAIL records the failure and returns without throwing, so the handler below sees nothing
        // but errors from Load. An exception of another type leaves the test body and fails the
        // test too.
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
                     // The property stays present and names a template that does not exist, unlike
                     // the case above where it is missing. Both must blame the same field.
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
                 "position"},
        // Damaged outlines and posts name their own object, never the whole map.
        MapFault{"AreaPointWithoutY",
                 [](Json& m) { AsPolygon(*FindObject(m, "Field"))["polygon"][1].erase("y"); },
                 "Field", "polygon"},
        MapFault{"AreaPointThatIsText",
                 [](Json& m) { AsPolygon(*FindObject(m, "Field"))["polygon"][2] = "corner"; },
                 "Field", "polygon"},
        MapFault{"ObstacleWidthAsText",
                 [](Json& m) { (*FindObject(m, "River_Middle"))["width"] = "wide"; },
                 "River_Middle", "width"},
        MapFault{"PostPositionAsText", [](Json& m) { (*FindObject(m, "Post_4"))["x"] = "left"; },
                 "Post_4", "x"},
        // Numbers no battle can use, each with the range it broke.
        MapFault{"SiteFarOffTheField", [](Json& m) { (*FindObject(m, "Barrack_3"))["x"] = 1e30; },
                 "Barrack_3", "x"},
        MapFault{"PixelsPerUnitTooSmall", [](Json& m) { SetProperty(m, "pixelsPerUnit", 1e-6); },
                 "map", "pixelsPerUnit"},
        MapFault{"CastleWithoutDelay",
                 [](Json& m) { SetProperty(*FindObject(m, "Castle"), "_delay", 0); },
                 "Castle.EnemyCastle", "_delay"},
        MapFault{"CastleWithoutHealth",
                 [](Json& m) { SetProperty(*FindObject(m, "Castle"), "_maxHeath", -5); },
                 "Castle.EnemyCastle", "_maxHeath"},
        MapFault{"PostWithoutHealth",
                 [](Json& m) { SetProperty(*FindObject(m, "Post_1"), "Health", 0); },
                 "Post_1.CellEnemy", "Health"},
        MapFault{"WarriorsWithoutHealth",
                 [](Json& m) { SetProperty(*FindObject(m, "Barrack_1"), "_health", 0); },
                 "Barrack_1.Barrack", "_health"},
        MapFault{"NegativeReward",
                 [](Json& m) { SetProperty(*FindObject(m, "Tower_1"), "_reward", -1); },
                 "Tower_1.Tower", "_reward"},
        MapFault{"DamageNoFloatHolds",
                 [](Json& m) { SetProperty(*FindObject(m, "Barrack_1"), "_damage", 1e39); },
                 "Barrack_1.Barrack", "_damage"},
        // Its save keys would open the first barrack's.
        MapFault{"RepeatedSiteId",
                 [](Json& m) { SetProperty(*FindObject(m, "Barrack_2"), "_id", 0); },
                 "Barrack_2.Barrack", "_id"},
        MapFault{"WaveOfTowers",
                 [](Json& m) {
                     // A list property is text holding JSON, hence the raw string. The error has
                     // to point inside that text, here at the first enemy of the first wave.
                     SetProperty(*FindObject(m, "Castle"), "_waves",
                                 R"([{"_enemies": ["templates/Tower"]}])");
                 },
                 "Castle.EnemyCastle", "_waves[0]._enemies[0]"},
        MapFault{"WaveOfNobody",
                 [](Json& m) {
                     // The first enemy is a valid one, so the error must carry index 1 and not
                     // merely name the wave.
                     SetProperty(
                         *FindObject(m, "Castle"), "_waves",
                         R"([{"_enemies": ["templates/MeleeEnemie", "templates/Nobody"]}])");
                 },
                 "Castle.EnemyCastle", "_waves[0]._enemies[1]"},
        MapFault{"OverflowInAListProperty",
                 [](Json& m) {
                     // 1e400 is beyond the largest double, about 1.8e308. The error names the
                     // whole property of the map object, without an index or a component.
                     SetProperty(*FindObject(m, "Castle"), "_waves", R"([{"_enemies": [1e400]}])");
                 },
                 "Castle", "_waves"},
        MapFault{"LayerEntryThatIsNoObject",
                 [](Json& m) {
                     // A bare number has no name to report, so the error names the layer that
                     // holds it.
                     for (auto& layer : m["layers"])
                         if (layer["name"] == "Enemy") layer["objects"].push_back(7);
                 },
                 "Enemy", "objects"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The level is left (loaded again, as a replay does) while everything in it is busy. Nothing of
// the old level may keep running or be called into afterwards; the sanitizer build proves the
// second half.
enum class Moment { OrderUnderWay, MidFight, CastleFalling, Won };

class LevelLeftTest : public LevelDataTest, public ::testing::WithParamInterface<Moment> {
  protected:
    // Steps 60 frames to the second until the condition holds or the time is up; 120 seconds are
    // at most 7200 frames. The condition is tested before each frame, so none is run if it already
    // holds, and once more at the end, so the last frame counts.
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        for (int i = 0; i < int(seconds * 60) && !done(); ++i) engine->Frame(1.0f / 60);
        return done();
    }
    // True as soon as one of the battle's units is in the middle of an attack; false when there
    // are no units.
    bool WarriorMidSwing() const {
        for (game::Character* c :
             (&game::LevelContext::Active()->Piece<game::BattleManager>())->Units())
            if (c->GetAttackCharacter() && c->GetAttackCharacter()->GetIsAttack()) return true;
        return false;
    }
    bool ShotInFlight() const {
        bool found = false;
        engine->scenes.activeScene()->ForEach([&](engine::GameObject& g) {
            // Shots of either side count, but not one already marked for destruction, which would
            // no longer be in flight when the level is left.
            found = found || (!g.destroyPending() && (g.GetComponent<game::Projectile>() ||
                                                      g.GetComponent<game::ProjectileEnemie>()));
        });
        return found;
    }
};

TEST_P(LevelLeftTest, NothingOfTheOldLevelOutlivesIt) {
    const Moment moment = GetParam();
    game::Saves& saves = game::Saves::Get();
    // Set before the level is loaded, so that its sites can find them on their way up. Barrack_3
    // is not opened here; it is the one ordered below.
    for (const char* key : {"barrack_0_open", "barrack_1_open", "tower_0_open", "tower_1_open"})
        saves.AddBool(key, true);
    engine->scenes.AddSource(game::TiledLevel::Source(*engine));
    ASSERT_TRUE(engine->scenes.LoadScene("Level_0"));
    Frames(1);
    // Paid for; the commander is on his way and the barrack waits on his callback.
    engine->scenes.activeScene()->Find("Barrack_3")->GetComponent<game::Barrack>()->Build();
    game::BattleManager* battle = (&game::LevelContext::Active()->Piece<game::BattleManager>());
    game::EnemyCastle* castle = battle->GetEnemyCastle();
    // For OrderUnderWay the level is left right after Build, with no frame in between. The other
    // moments wait until a swing and a shot are under way in the same frame, so that the reload
    // interrupts both.
    if (moment != Moment::OrderUnderWay) {
        ASSERT_TRUE(RunUntil([&] { return WarriorMidSwing() && ShotInFlight(); }, 120));
    }
    if (moment == Moment::CastleFalling || moment == Moment::Won) {
        castle->TakeDamage(1e9);
        // 1 s stops in the middle of the fall and 2.5 s is past its end, which is what the check
        // of IsEndGame below tells apart.
        engine->RunFor(moment == Moment::Won ? 2.5 : 1.0);  // its Died comes at 2 s
        ASSERT_EQ(battle->IsEndGame(), moment == Moment::Won);
    }
    // Handles, unlike plain pointers, can still be tested after their objects are gone. They are
    // collected before the reload, while the old scene is the active one.
    std::vector<engine::Handle<engine::GameObject>> old;
    engine->scenes.activeScene()->ForEach([&](engine::GameObject& g) { old.emplace_back(&g); });

    ASSERT_TRUE(engine->scenes.LoadScene("Level_0"));
    // Longer than the 2 s the castle takes to fall, so a callback left over from the old level
    // would have time to arrive and end the new battle.
    engine->RunFor(5);
    for (const auto& h : old) {
        // The message is built only when the check fails, and then the handle still holds its
        // object, so reading the name is valid.
        EXPECT_FALSE(h) << h->name() << " outlived its level";
    }
    // Fetched anew: the earlier battle and castle pointers belong to the level that was left.
    game::BattleManager* fresh = (&game::LevelContext::Active()->Piece<game::BattleManager>());
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->IsEndGame()) << "the old castle's fall reaches nothing";
    EXPECT_FALSE(fresh->GetEnemyCastle()->GetIsDeath());
    ASSERT_NE(game::AudioManager::Get(), nullptr) << "the one object meant to survive";
    // This is the new level's barrack. The order was placed on the old one, so it must have been
    // carried over by something that outlives the scene.
    auto* paid = engine->scenes.activeScene()->Find("Barrack_3")->GetComponent<game::Barrack>();
    EXPECT_TRUE(paid->GetIsBuilding() || paid->GetIsOpen()) << "the paid order is still served";
}

INSTANTIATE_TEST_SUITE_P(Moments, LevelLeftTest,
                         ::testing::Values(Moment::OrderUnderWay, Moment::MidFight,
                                           Moment::CastleFalling, Moment::Won),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Moment::OrderUnderWay:
                                     return std::string("OrderUnderWay");
                                 case Moment::MidFight:
                                     return std::string("MidFight");
                                 case Moment::CastleFalling:
                                     return std::string("CastleFalling");
                                 default:
                                     return std::string("Won");
                             }
                         });

}  // namespace
