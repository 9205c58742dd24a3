/*
 * Loads a table of product costs from a JSON resource; content errors are logged and give null, so
 * callers must check the result.
 */
#include "kit/analytics/IapCosts.hpp"

#include <functional>
#include <vector>

#include "engine/Debug.hpp"
#include "engine/Engine.hpp"

namespace morvask {

std::shared_ptr<const IapCosts> IapCosts::Load(engine::Engine& engine, const std::string& path) {
    try {
        const engine::Json& json = engine.resources.LoadJson(path);
        // Thrown as a ContentError so that a wrong root ends in the same handler as any other
        // content error. Exceptions of other types pass on to the caller.
        if (!json.is_object())
            throw engine::ContentError(path + ".json", "", "", "expected a JSON object");
        std::vector<std::function<void(const engine::ReferenceResolver&)>> fixups;
        engine::Archive archive =
            engine::Archive::ForLoad(json, path + ".json", "IapCosts", &fixups);
        auto costs = std::make_shared<IapCosts>();
        archive("iapCostsFromMarketplace", costs->iapCostsFromMarketplace);
        return costs;
    } catch (const engine::ContentError& e) {
        engine::Debug::LogError(std::string("Purchase cost table: ") + e.what());
        return nullptr;
    }
}

}  // namespace morvask
