/*
 * Loads and caches controllers, clips and skeleton data, builds state behaviours from their data,
 * and ticks the enabled animators, then the skeleton animations. Each component remembers its slot
 * in the module's list, so leaving just empties that slot and moves nothing while a pass is
 * running. The gaps are closed after the outermost pass, once there are enough of them.
 */
#include "engine/anim/AnimationModule.hpp"

#include <algorithm>
#include <filesystem>

#include "engine/anim/Animator.hpp"
#include "engine/anim/SkeletonAnimation.hpp"

namespace engine {

void RegisterAnimationComponents(ComponentRegistry& registry) {
    registry.Register<Animator>("Animator");
    registry.Register<SkeletonAnimation>("SkeletonAnimation");
}

// Finds the factory by type name, loads the fields into a new behaviour, then saves it again to
// learn which field names it knows. Problems are thrown as ContentError with the file, state and
// field.
std::unique_ptr<StateMachineBehaviour> AnimationModule::CreateBehaviour(
    const AnimatorBehaviourData& data, const std::string& file, const std::string& state,
    const std::string& field) const {
    auto it = behaviourTypes_.find(data.type);
    if (it == behaviourTypes_.end())
        throw ContentError(file, state, field,
                           "unknown state behaviour type \"" + data.type + "\"");
    if (!data.fields.is_object())
        throw ContentError(file, state, field,
                           std::string("expected an object, found ") + data.fields.type_name());
    auto behaviour = it->second();
    std::vector<std::function<void(const ReferenceResolver&)>> fixups;
    try {
        Archive in = Archive::ForLoad(data.fields, file, state, &fixups);
        behaviour->Serialize(in);
    } catch (const ContentError& e) {
        // Puts the outer field in front, so a bad "speed" inside "behaviours" is reported as
        // "behaviours.speed".
        throw ContentError(file, state, field + "." + e.field, e.problem);
    }
    if (!fixups.empty())
        throw ContentError(file, state, field, "a state behaviour cannot refer to scene objects");
    // A misspelt field would otherwise keep its default silently.
    Json known = Json::object();
    Archive out = Archive::ForSave(known);
    // This relies on Serialize writing the same fields that it reads: one handled only while
    // loading would be refused below as unknown.
    behaviour->Serialize(out);
    for (auto f = data.fields.begin(); f != data.fields.end(); ++f)
        if (!known.contains(f.key()))
            throw ContentError(file, state, field + "." + f.key(),
                               std::string("is not a field of ") + behaviour->TypeName());
    return behaviour;
}

const Json& AnimationModule::Load(const std::string& path, std::string& file) {
    // The name used in error messages: "units/walk" becomes "units/walk.json", while
    // "units/walk.v2" already counts as having an extension and stays as it is.
    file = std::filesystem::path(path).has_extension() ? path : path + ".json";
    return engine_.resources.LoadJson(path);
}

std::shared_ptr<const AnimatorController> AnimationModule::LoadController(const std::string& path) {
    // The key is the path as written, so "hero" and "hero.json" are cached separately.
    if (auto it = controllers_.find(path); it != controllers_.end()) return it->second;
    std::string file;
    const Json& node = Load(path, file);
    // The behaviour callback builds each behaviour and throws it away, so bad data fails when the
    // controller loads and not later, when an animator builds its own set.
    auto controller = AnimatorController::FromJson(
        node, file, [this](const std::string& clip) { return LoadClip(clip); },
        [this](const AnimatorBehaviourData& b, const std::string& f, const std::string& state,
               const std::string& field) { CreateBehaviour(b, f, state, field); });
    controllers_[path] = controller;
    return controller;
}

std::shared_ptr<const AnimationClip> AnimationModule::LoadClip(const std::string& path) {
    if (auto it = clips_.find(path); it != clips_.end()) return it->second;
    std::string file;
    const Json& node = Load(path, file);
    // The clip is named after the file without folder or extension: "units/walk.json" gives
    // "walk".
    auto clip = AnimationClip::FromJson(node, file, std::filesystem::path(path).stem().string());
    clips_[path] = clip;
    return clip;
}

std::shared_ptr<const SkeletonData> AnimationModule::LoadSkeleton(const std::string& path) {
    if (auto it = skeletonData_.find(path); it != skeletonData_.end()) return it->second;
    std::string file;
    const Json& node = Load(path, file);
    auto data = SkeletonData::FromJson(node, file);
    skeletonData_[path] = data;
    return data;
}

// Holders of a shared pointer keep their data; only later loads build new objects.
void AnimationModule::ClearCache() {
    controllers_.clear();
    clips_.clear();
    skeletonData_.clear();
}

// The component must not be listed already: its old slot number would be overwritten and the old
// entry could no longer be removed.
template <class T>
void AnimationModule::Enlist(std::vector<T*>& list, T& c) {
    c.serviceSlot_ = list.size();
    list.push_back(&c);
}
// The slot is checked against the pointer, so removing a component that is not listed does
// nothing. Nulling the entry keeps the other slot numbers valid.
template <class T>
void AnimationModule::Delist(std::vector<T*>& list, size_t& holes, T& c) {
    if (c.serviceSlot_ < list.size() && list[c.serviceSlot_] == &c) {
        list[c.serviceSlot_] = nullptr;
        ++holes;
    }
}
// Keeps the order of enabling; only once holes are many, so a death costs no walk.
template <class T>
void AnimationModule::Compact(std::vector<T*>& list, size_t& holes) {
    // Waits until a quarter of the list is holes: with 16 entries, 3 holes give 12 < 16 and wait,
    // 4 give 16 and compact.
    if (holes == 0 || holes * 4 < list.size()) return;
    size_t kept = 0;
    for (T* c : list)
        if (c) {
            // Delist finds the component by this number, so it must follow the move.
            c->serviceSlot_ = kept;
            list[kept++] = c;
        }
    list.resize(kept);
    holes = 0;
}

void AnimationModule::Add(Animator& a) {
    Enlist(animators_, a);
}
void AnimationModule::Add(SkeletonAnimation& s) {
    Enlist(skeletons_, s);
}

void AnimationModule::Remove(Animator& a) {
    Delist(animators_, animatorHoles_, a);
}

void AnimationModule::Remove(SkeletonAnimation& s) {
    Delist(skeletons_, skeletonHoles_, s);
}

void AnimationModule::OnAnimation() {
    // Counts nested passes: compacting in an inner one would shift entries under the loop of the
    // outer one.
    ++iterating_;
    // Handed down, so a tick need not visit its scene object to find the clock.
    const Time& time = engine_.time;
    // By index: a handler may enable more of them, which then start next frame.
    const size_t animators = animators_.size();
    // The entry is read afresh on each turn, because an earlier tick may have emptied the slot or
    // made the list reallocate.
    for (size_t i = 0; i < animators; ++i)
        if (Animator* a = animators_[i]) a->Tick(time);
    const size_t skeletons = skeletons_.size();
    for (size_t i = 0; i < skeletons; ++i)
        if (SkeletonAnimation* s = skeletons_[i]) s->Tick(time);
    if (--iterating_ == 0) {
        Compact(animators_, animatorHoles_);
        Compact(skeletons_, skeletonHoles_);
    }
}

}  // namespace engine
