#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace engine {

class Engine;

// The steps of a frame that modules take part in, in the order Engine::Frame runs them.
enum class FramePhase : unsigned {
    FixedStep,   // each fixed step, after the scripts' FixedUpdate: trigger overlaps
    Update,      // after Update, the routines and the delayed calls: sound, navigation, drivers
    Animation,   // state machines and clip events
    Layout,      // after LateUpdate: the interface's rectangles
    Tweens,      // after the layout, so a tween's value is the one drawn
    EndOfFrame,  // after the end-of-frame routines, before the deferred destroys
};
inline constexpr size_t kFramePhaseCount = 6;

// A part of the engine, or of a layer above, that the frame drives: one per engine, made on first
// ask (Engine::Module<T>(), constructed from the engine). A module takes part in the phases whose
// hook it overrides; the modules of one phase run in the order they were first asked for.
class FrameModule {
  public:
    virtual ~FrameModule() = default;
    virtual void OnFixedStep() {}
    virtual void OnUpdate() {}
    virtual void OnAnimation() {}
    virtual void OnLayout() {}
    virtual void OnTweens() {}
    virtual void OnEndOfFrame() {}
};

// One engine's modules, by type and by phase.
class FrameModules {
  public:
    template <class M>
    M& Get(Engine& engine) {
        // Asked for many times a frame: a pointer compare over a dozen entries beats hashing
        // the type's name; names are compared only when pointers differ for one type.
        const std::type_info* key = &typeid(M);
        for (const auto& [type, module] : types_)
            if (type == key) return static_cast<M&>(*module);
        for (const auto& [type, module] : types_)
            if (*type == *key) return static_cast<M&>(*module);
        static_assert(std::is_base_of_v<FrameModule, M>);
        return static_cast<M&>(Add(key, std::make_unique<M>(engine), PhasesOf<M>()));
    }
    template <class M>
    M* Find() {
        for (const auto& [type, module] : types_)
            if (*type == typeid(M)) return static_cast<M*>(module);
        return nullptr;
    }
    void Run(FramePhase phase);
    // Destroys the modules, first made first.
    void Clear();

  private:
    template <class M>
    static unsigned PhasesOf() {
        using Hook = void (FrameModule::*)();
        auto in = [](auto hook, FramePhase phase) {
            return std::is_same_v<decltype(hook), Hook> ? 0u : 1u << unsigned(phase);
        };
        return in(&M::OnFixedStep, FramePhase::FixedStep) | in(&M::OnUpdate, FramePhase::Update) |
               in(&M::OnAnimation, FramePhase::Animation) | in(&M::OnLayout, FramePhase::Layout) |
               in(&M::OnTweens, FramePhase::Tweens) | in(&M::OnEndOfFrame, FramePhase::EndOfFrame);
    }
    FrameModule& Add(const std::type_info* type, std::unique_ptr<FrameModule> module,
                     unsigned phases);

    std::vector<std::unique_ptr<FrameModule>> modules_;
    std::vector<std::pair<const std::type_info*, FrameModule*>> types_;
    std::vector<FrameModule*> phases_[kFramePhaseCount];
};

}  // namespace engine
