/*
 * Moves one output camera between virtual views. Enabled views sign up in a list kept per engine;
 * each LateUpdate the brain picks the live one and either copies its position and size or blends
 * towards them. A change of live view starts a new blend from wherever the brain stands.
 */
#include "engine/CameraRig.hpp"

namespace engine {

namespace {
// Enabled views of one engine, in no particular order; activation numbers settle ties.
struct ViewList {
    std::vector<VirtualCamera*> views;
    uint64_t nextActivation = 1;
};

// Flat at both ends, so a blend starts and stops without a jerk: 0.25 gives about 0.156, 0.5 gives
// 0.5.
float EaseInOut(float s) {
    s = Mathf::Clamp01(s);
    return s * s * (3 - 2 * s);
}
}  // namespace

void VirtualCamera::Serialize(Archive& a) {
    a("priority", priority_);
    a("orthographicSize", orthographicSize);
}

// Numbers only grow, so enabling a view again makes it the newest and lets it win ties of
// priority.
void VirtualCamera::OnEnable() {
    auto& list = engine().LazyInstance<ViewList>();
    activation_ = list.nextActivation++;
    list.views.push_back(this);
}

void VirtualCamera::OnDisable() {
    std::erase(engine().LazyInstance<ViewList>().views, this);
}

void CameraBrain::Serialize(Archive& a) {
    a("defaultBlend", defaultBlend);
    a("unscaledTime", unscaledTime);
}

// Highest priority wins, then the latest activation, which makes the answer independent of list
// order.
VirtualCamera* CameraBrain::FindLive() const {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* v : engine().LazyInstance<ViewList>().views) {
        if (!v->isActiveAndEnabled()) continue;
        if (!best || v->priority_ > best->priority_ ||
            (v->priority_ == best->priority_ && v->activation_ > best->activation_))
            best = v;
    }
    return best;
}

Camera* CameraBrain::OutputCamera() const {
    return gameObject().GetComponentInChildren<Camera>(true);
}

Vec3 CameraBrain::ScreenToWorldPoint(Vec3 screen) const {
    const Camera* c = OutputCamera();
    return c ? c->ScreenToWorldPoint(screen) : screen;
}

Vec3 CameraBrain::WorldToScreenPoint(Vec3 world) const {
    const Camera* c = OutputCamera();
    return c ? c->WorldToScreenPoint(world) : world;
}

// The position goes to the brain's own transform, the size to the output camera. A size of zero or
// less leaves the camera's size alone.
void CameraBrain::Apply(Vec3 position, float size) {
    transform().SetPosition(position);
    if (size > 0)
        if (Camera* c = OutputCamera()) c->orthographicSize = size;
}

// Jumps to the live view and drops any blend under way. With no view, the brain stays where it is.
void CameraBrain::Snap() {
    live_ = FindLive();
    blending_ = false;
    if (VirtualCamera* v = live_.Get()) Apply(v->transform().Position(), v->orthographicSize);
}

void CameraBrain::Start() {
    Snap();
}

void CameraBrain::LateUpdate() {
    VirtualCamera* now = FindLive();
    if (!now) {
        live_ = nullptr;
        blending_ = false;
        return;
    }
    if (now != live_.Get()) {
        const Camera* c = OutputCamera();
        // Starting from the current place rather than the old view's keeps a switch in mid-blend
        // from jumping.
        fromPosition_ = transform().Position();
        fromSize_ = c ? c->orthographicSize : 0;
        live_ = now;
        blendTime_ = 0;
        blending_ = defaultBlend > 0;
    }
    // Read afresh each frame, so a blend ends on a moving view's present place.
    const Vec3 goal = now->transform().Position();
    if (!blending_) {
        Apply(goal, now->orthographicSize);
        return;
    }
    const Time& t = engine().time;
    blendTime_ += unscaledTime ? t.unscaledDeltaTime : t.deltaTime;
    const float w = EaseInOut(float(blendTime_ / defaultBlend));
    const Vec3 p = fromPosition_ + (goal - fromPosition_) * w;
    // Blends only between two usable sizes. Otherwise the view's own size goes to Apply, which
    // ignores it if it isn't positive.
    const float size = now->orthographicSize > 0 && fromSize_ > 0
                           ? fromSize_ + (now->orthographicSize - fromSize_) * w
                           : now->orthographicSize;
    Apply(p, size);
    if (blendTime_ >= defaultBlend) blending_ = false;
}

void RegisterCameraRigComponents(ComponentRegistry& registry) {
    registry.Register<VirtualCamera>("VirtualCamera");
    registry.Register<CameraBrain>("CameraBrain");
}

}  // namespace engine
