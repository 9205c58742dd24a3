/*
 * Owns an engine's modules and calls them phase by phase, in the order they were added.
 */
#include "engine/FrameModule.hpp"

namespace engine {

FrameModule& FrameModules::Add(const std::type_info* type, std::unique_ptr<FrameModule> module,
                               unsigned phases) {
    FrameModule& ref = *module;
    modules_.push_back(std::move(module));
    types_.emplace_back(type, &ref);
    // Bit p of phases stands for phase p: a mask of 5 enters the module in phases 0 and 2.
    for (size_t p = 0; p < kFramePhaseCount; ++p)
        if (phases & (1u << p)) phases_[p].push_back(&ref);
    return ref;
}

void FrameModules::Run(FramePhase phase) {
    // Indexed by FramePhase, so the hooks must stand in the order of that enum.
    static constexpr void (FrameModule::*kHooks[kFramePhaseCount])() = {
        &FrameModule::OnFixedStep, &FrameModule::OnUpdate, &FrameModule::OnAnimation,
        &FrameModule::OnLayout,    &FrameModule::OnTweens, &FrameModule::OnEndOfFrame};
    const auto hook = kHooks[size_t(phase)];
    auto& list = phases_[size_t(phase)];
    // By index: a module made during its own phase runs in it too.
    for (size_t i = 0; i < list.size(); ++i) (list[i]->*hook)();
}

// The other lists hold bare pointers to the modules, so all are emptied together.
void FrameModules::Clear() {
    modules_.clear();
    types_.clear();
    for (auto& list : phases_) list.clear();
}

}  // namespace engine
