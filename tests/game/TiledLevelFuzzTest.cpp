#include "GameFixture.hpp"
#include "engine/Prefab.hpp"
#include "engine/Random.hpp"
#include "foundation/TiledLevel.hpp"

namespace {

using engine::Json;

// Damages one random spot of a JSON tree: drops a key, changes a value's kind, or empties it.
void Damage(Json& j, engine::Random& r, int depth = 0) {
    if ((j.is_object() || j.is_array()) && !j.empty() && r.Range(0, 4) != 0 && depth < 12) {
        if (j.is_object()) {
            auto it = j.begin();
            std::advance(it, r.Range(0, int(j.size())));
            if (r.Range(0, 6) == 0) {
                j.erase(it.key());
                return;
            }
            Damage(it.value(), r, depth + 1);
        } else {
            Damage(j[size_t(r.Range(0, int(j.size())))], r, depth + 1);
        }
        return;
    }
    switch (r.Range(0, 6)) {
        case 0:
            j = nullptr;
            break;
        case 1:
            j = "text";
            break;
        case 2:
            j = -1;
            break;
        case 3:
            j = Json::array();
            break;
        case 4:
            j = Json::object();
            break;
        default:
            j = 1e30;
            break;
    }
}

using TiledLevelFuzzTest = GameFixture;

// Every damaged map either loads or fails with a content error; nothing crashes or half-loads.
TEST_F(TiledLevelFuzzTest, DamagedMapsLoadOrFailCleanly) {
    const Json original = engine->resources.LoadJson("levels/Level_0.tmj");
    engine::Random r(12345);
    int loaded = 0, rejected = 0;
    for (int i = 0; i < 300; ++i) {
        Json map = original;
        for (int k = 0; k < 1 + i % 3; ++k) Damage(map, r);
        try {
            auto nodes = game::TiledLevel::ToNodes(*engine, map, "levels/Fuzz.tmj");
            const std::vector<Json> expanded(nodes.begin(), nodes.end());
            auto& scene = engine->scenes.CreateScene("Fuzz");
            engine::Prefab::BuildRoots(*engine, scene, expanded, "levels/Fuzz.tmj");
            ++loaded;
        } catch (const engine::ContentError& e) {
            EXPECT_NE(std::string(e.what()).find("Fuzz"), std::string::npos) << e.what();
            // The loader's last-resort wrapper names no object: a read that skipped its check.
            EXPECT_EQ(std::string(e.what()).find("malformed data"), std::string::npos) << e.what();
            ++rejected;
        } catch (const Json::exception& e) {
            ADD_FAILURE() << "raw JSON error escaped the loader: " << e.what();
        }
        Frames(1);
    }
    EXPECT_GT(rejected, 50);
    EXPECT_GT(loaded, 0);
}

}  // namespace
