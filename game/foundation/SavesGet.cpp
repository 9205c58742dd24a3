/*
 * Keeps one Saves per engine, built over that engine's preferences on the first Get and owned by
 * its SavesHolder.
 */
#include <memory>

#include "engine/Engine.hpp"
#include "foundation/Saves.hpp"

namespace game {

namespace {
struct SavesHolder {
    std::unique_ptr<Saves> saves;
};
}  // namespace

Saves& Saves::Get() {
    engine::Engine& e = engine::Engine::Current();
    auto& holder = e.LazyInstance<SavesHolder>();
    if (!holder.saves) holder.saves = std::make_unique<Saves>(e.prefs());
    return *holder.saves;
}

}  // namespace game
