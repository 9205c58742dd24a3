/*
 * Verifies that a level scene holds one context and every registered piece, then makes them
 * available by scene and type. Require and RequireContent fill shared lists, which must be
 * complete before Resolve reads them. Resolve records the pieces in the context and adds it to the
 * engine's loaded levels, where Of and Active look it up. Broken content ends in a ContentError
 * that names the file.
 */
#include "foundation/LevelContext.hpp"

#include <stdexcept>

#include "engine/Archive.hpp"

namespace game {

namespace {

// The resolved contexts of the loaded levels, by scene. Handles, so a level that went away is
// simply no longer found.
struct LoadedLevels {
    std::vector<engine::Handle<LevelContext>> contexts;
};

}  // namespace

std::vector<LevelContext::Requirement>& LevelContext::Requirements() {
    // A function-local static is built on first use, so registrations made during static
    // initialisation work in whatever order the source files are initialised.
    static std::vector<Requirement> requirements;
    return requirements;
}

void LevelContext::Require(const std::type_info& type, const char* name, Finder find) {
    // Compares the types themselves, not the pointers to them. A repeated registration is ignored,
    // and the first name and finder stay.
    for (const auto& r : Requirements())
        if (*r.type == type) return;
    Requirements().push_back({&type, name, find});
}

std::vector<void (*)(engine::Engine&)>& LevelContext::ContentLoads() {
    static std::vector<void (*)(engine::Engine&)> loads;
    return loads;
}

void LevelContext::RequireContent(void (*load)(engine::Engine&)) {
    for (auto* l : ContentLoads())
        if (l == load) return;
    ContentLoads().push_back(load);
}

LevelContext& LevelContext::Resolve(engine::Scene& scene, const std::string& file) {
    // One walk over the scene finds the context and the first of every piece, in scene order.
    const auto& requirements = Requirements();
    LevelContext* context = nullptr;
    // Runs parallel to the requirements: slot i holds the piece for requirement i, or null while
    // none was found.
    std::vector<engine::Component*> found(requirements.size(), nullptr);
    scene.ForEach([&](engine::GameObject& object) {
        if (auto* c = object.GetComponent<LevelContext>()) {
            if (context)
                throw engine::ContentError(file, object.Path(), "LevelContext",
                                           "a level holds one LevelContext; " +
                                               context->gameObject().Path() + " has one already");
            context = c;
        }
        // Later matches for a filled slot are ignored, so a duplicate piece is no error, unlike a
        // second LevelContext.
        for (size_t i = 0; i < requirements.size(); ++i)
            if (!found[i]) found[i] = requirements[i].find(object);
    });
    if (!context) throw engine::ContentError(file, scene.name(), "LevelContext", "is missing");
    context->scene_ = &scene;
    // Cleared so that resolving the same context again does not append to its old pieces.
    context->pieces_.clear();
    for (size_t i = 0; i < requirements.size(); ++i) {
        if (!found[i])
            throw engine::ContentError(file, scene.name(), requirements[i].name,
                                       "is missing: every level needs one");
        context->pieces_.push_back(
            {requirements[i].type, engine::Handle<engine::Component>(found[i])});
    }
    engine::Engine& e = engine::Engine::Current();
    // Content loads run once all pieces are present but before the context is listed, so a load
    // that throws leaves this call without adding the level.
    for (auto* load : ContentLoads()) load(e);
    auto& loaded = e.LazyInstance<LoadedLevels>().contexts;
    // Drops the handles of levels that are gone, so the list does not grow with each level change.
    std::erase_if(loaded, [](const engine::Handle<LevelContext>& h) { return !h; });
    loaded.emplace_back(context);
    return *context;
}

// Looks in the component's own scene, while Active uses the engine's active scene; the two can
// differ when several scenes are loaded. Both return null if no resolved context matches.
LevelContext* LevelContext::Of(const engine::Component& c) {
    const engine::Scene* scene = c.gameObject().scene();
    for (const auto& h : c.engine().LazyInstance<LoadedLevels>().contexts)
        if (h && h->scene_ == scene) return h.Get();
    return nullptr;
}

LevelContext* LevelContext::Active() {
    engine::Engine& e = engine::Engine::Current();
    const engine::Scene* scene = e.scenes.activeScene();
    for (const auto& h : e.LazyInstance<LoadedLevels>().contexts)
        if (h && h->scene_ == scene) return h.Get();
    return nullptr;
}

// Matches the exact registered type, so asking for a base class of a piece finds nothing. It also
// throws when the piece was found at load but has been destroyed since, as its handle is then
// empty.
engine::Component& LevelContext::PieceOf(const std::type_info& type) const {
    for (const Found& f : pieces_)
        if (*f.type == type && f.piece) return *f.piece;
    throw std::logic_error(std::string("LevelContext: no piece of type ") + type.name());
}

}  // namespace game
