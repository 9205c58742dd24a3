/*
 * Turns a tap on the world into a press on a building. Start subscribes to the world taps,
 * TapScreen converts the point through the main camera, BuildingAt picks the nearest building in
 * reach, and TapWorld applies the lock before passing the press on. A tap that reaches a building
 * is marked taken, and one already taken is ignored.
 */
#include "buildings/WorldTapRouter.hpp"

#include "buildings/Building.hpp"
#include "buildings/BuildingCell.hpp"
#include "engine/Camera.hpp"
#include "engine/ui/EventSystem.hpp"

namespace game {

namespace {
// Searches the loaded scenes anew at each call and caches nothing, so buildings that come and go
// between taps need no registration.
template <class T>
std::vector<T*> AllOf(engine::Engine& e) {
    std::vector<T*> out;
    for (engine::Scene* s : e.scenes.loadedScenes())
        for (auto& root : s->roots())
            for (T* t : root->GetComponentsInChildren<T>()) out.push_back(t);
    return out;
}
}  // namespace

void WorldTapRouter::Start() {
    // Bound to this router: skipped once it is destroyed with its scene.
    engine().Module<engine::EventSystem>().worldTap.Connect(*this, [this](engine::WorldTap& tap) {
        if (tap.taken) return;
        if (Building* building = TapScreen(tap.screen)) {
            tap.taken = true;
            tap.reached = &building->gameObject();
        }
    });
}

Building* WorldTapRouter::BuildingAt(engine::Engine& e, engine::Vec3 world) {
    Building* best = nullptr;
    float bestDistance = 0;
    for (Building* b : AllOf<Building>(e)) {
        const float d = engine::Mathf::PlanarDistance(world, b->transform().Position());
        if (d > b->TapRadius()) continue;
        // Strictly less, so of two buildings at equal distance the first one found is kept.
        if (!best || d < bestDistance) {
            best = b;
            bestDistance = d;
        }
    }
    return best;
}

Building* WorldTapRouter::TapScreen(engine::Vec2 screen) {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return nullptr;
    return TapWorld(camera->ScreenToWorldPoint({screen.x, screen.y, 0}));
}

void WorldTapRouter::Lock(Building* only) {
    _locked = true;
    _only = only;
}

void WorldTapRouter::Unlock() {
    _locked = false;
    _only = {};
}

Building* WorldTapRouter::TapWorld(engine::Vec3 world) {
    Building* building = BuildingAt(engine(), world);
    if (!building) return nullptr;
    // The lock is checked after the nearest building is chosen, so a tap on a barred neighbour is
    // dropped, not handed to the allowed site. Locked with null, no building passes.
    if (_locked && building != _only.Get()) return nullptr;
    for (BuildingCell* cell : AllOf<BuildingCell>(engine()))
        if (cell->GetSite() == building) {
            cell->Press();
            return building;
        }
    building->OnTap();
    return building;
}

}  // namespace game
