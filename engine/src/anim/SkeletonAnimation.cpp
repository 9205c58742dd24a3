/*
 * Ties a skeleton and its animation tracks to one shared set of skeleton data. New data always
 * goes through Initialize, which resets both and then applies the configured skin and animation.
 * Between enabling and disabling, the component is registered with the AnimationModule. Tick moves
 * the tracks on, and ShownAttachment lays their keys over the skeleton's own slots without
 * changing those.
 */
#include "engine/anim/SkeletonAnimation.hpp"

#include <algorithm>
#include <filesystem>

#include "engine/Engine.hpp"
#include "engine/anim/AnimationModule.hpp"

namespace engine {

void SkeletonAnimation::Serialize(Archive& a) {
    // Reads into a copy, so dataPath_ changes only when loading gets as far as installing the
    // data.
    std::string path = dataPath_;
    a("skeletonData", path);
    a("initialSkin", initialSkin);
    a("animationName", animationName);
    a("loop", loop);
    a("timeScale", timeScale);
    a("unscaledTime", unscaledTime);
    if (a.Loading()) {
        if (path.empty()) return;
        // "hero" is looked up with ".json" added, while "hero.json" is looked up as written.
        const bool hasExtension = std::filesystem::path(path).has_extension();
        if (!engine().resources.Exists(path, hasExtension ? "" : ".json"))
            a.Fail("skeletonData", "no skeleton \"" + path + "\" in the content folder");
        auto data = engine().Module<AnimationModule>().LoadSkeleton(path);
        // "default" passes even when the data has no such skin, because Initialize treats it like
        // an empty name.
        if (!initialSkin.empty() && !data->FindSkin(initialSkin) && initialSkin != "default")
            a.Fail("initialSkin", "no skin \"" + initialSkin + "\" in " + data->file);
        if (!animationName.empty() && !data->FindAnimation(animationName))
            a.Fail("animationName", "no animation \"" + animationName + "\" in " + data->file);
        dataPath_ = path;
        SetSkeletonData(std::move(data));
    } else {
        const TrackEntry* e = state.GetCurrent(0);
        std::string current = e ? e->animationName() : std::string();
        a("currentAnimation", current);
    }
}

void SkeletonAnimation::SetSkeletonData(const std::string& path) {
    auto data = engine().Module<AnimationModule>().LoadSkeleton(path);
    dataPath_ = path;
    SetSkeletonData(std::move(data));
}

void SkeletonAnimation::SetSkeletonData(std::shared_ptr<const SkeletonData> data) {
    data_ = std::move(data);
    Initialize();
}

void SkeletonAnimation::Initialize() {
    skeleton.SetData(data_);
    state.SetData(data_);
    if (!data_) return;
    // The default skin is the fallback already; naming it as the skin changes nothing.
    if (!initialSkin.empty() && initialSkin != "default") {
        skeleton.SetSkin(initialSkin);
        skeleton.SetSlotsToSetupPose();
    }
    if (!animationName.empty()) state.SetAnimation(0, animationName, loop);
}

// The highest track with a key for the slot wins; a track whose first key for it is still ahead
// lets lower tracks decide. A key with an empty name counts as a result and hides the slot.
std::string SkeletonAnimation::ShownAttachment(const std::string& slot) const {
    for (int track = SkeletonAnimationState::kMaxTracks - 1; track >= 0; --track) {
        const TrackEntry* e = state.GetCurrent(track);
        if (!e) continue;
        if (const std::string* key = e->animation().AttachmentAt(slot, e->AnimationTime()))
            return *key;
    }
    return skeleton.GetAttachment(slot);
}

void SkeletonAnimation::OnEnable() {
    if (registered_) return;
    registered_ = true;
    engine().Module<AnimationModule>().Add(*this);
}

void SkeletonAnimation::OnDisable() {
    if (!registered_) return;
    registered_ = false;
    engine().Module<AnimationModule>().Remove(*this);
}

void SkeletonAnimation::Tick(const Time& t) {
    // A negative timeScale acts as 0, so time never runs backwards. A 0.02 s frame at timeScale
    // 1.5 gives 0.03 s, which the state then scales again by each entry's own timeScale.
    const float dt = (unscaledTime ? t.unscaledDeltaTime : t.deltaTime) * std::max(0.0f, timeScale);
    state.Update(dt);
}

}  // namespace engine
