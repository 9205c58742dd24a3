/*
 * Scales a root canvas to the screen and centres it there. ApplyScreen takes its factor from
 * RootScaleFactor, and CanvasSize divides the screen by that factor to give layout its units. A
 * nested canvas borrows the factor of its root. The root test and the factor are both cached,
 * against the hierarchy version and the scaling inputs.
 */
#include "engine/ui/Canvas.hpp"

#include <cmath>

#include "engine/Engine.hpp"
#include "engine/ui/EventSystem.hpp"

namespace engine {

bool Canvas::isRootCanvas() const {
    // The version moves with every reparenting and every canvas added or removed.
    const uint64_t version = engine().hierarchyVersion();
    if (rootVersion_ != version) {
        root_ = true;
        for (const GameObject* p = gameObject().parent(); p && root_; p = p->parent())
            if (p->GetComponent<Canvas>()) root_ = false;
        rootVersion_ = version;
    }
    return root_;
}

float Canvas::RootScaleFactor(Vec2 screen) const {
    const ScaleInputs inputs{uiScaleMode, referenceResolution, screen, matchWidthOrHeight,
                             scaleFactor};
    if (scaleInputs_ && *scaleInputs_ == inputs) return scale_;
    float s = 1;
    if (uiScaleMode == ScaleMode::ConstantPixelSize) {
        s = scaleFactor > 0 ? scaleFactor : 1;
    } else if (referenceResolution.x > 0 && referenceResolution.y > 0 && screen.x > 0 &&
               screen.y > 0) {
        // Width and height ratios are blended as logarithms, so doubling and halving cancel at a
        // match of 0.5. With an 800 by 600 reference and a 1600 by 600 screen, match 0 gives 2,
        // match 1 gives 1 and 0.5 gives about 1.41. Non-positive sizes skip this and leave the
        // factor at 1.
        const float logW = std::log2(screen.x / referenceResolution.x);
        const float logH = std::log2(screen.y / referenceResolution.y);
        const float m = Mathf::Clamp01(matchWidthOrHeight);
        s = std::exp2(logW + (logH - logW) * m);
    }
    scaleInputs_ = inputs;
    scale_ = s;
    return s;
}

float Canvas::ScaleFactor() const {
    if (!isRootCanvas()) {
        for (const GameObject* p = gameObject().parent(); p; p = p->parent())
            if (auto* c = p->GetComponent<Canvas>(); c && c->isRootCanvas())
                return c->ScaleFactor();
    }
    return RootScaleFactor(engine().Module<EventSystem>().screenSize());
}

Vec2 Canvas::CanvasSize() const {
    const Vec2 screen = engine().Module<EventSystem>().screenSize();
    const float s = isRootCanvas() ? RootScaleFactor(screen) : ScaleFactor();
    return {screen.x / s, screen.y / s};
}

// The layout pass runs this every frame for every root canvas; mostly nothing moved.
void Canvas::ApplyScreen() const {
    if (!isRootCanvas()) return;
    const Vec2 screen = engine().Module<EventSystem>().screenSize();
    const float s = RootScaleFactor(screen);
    Transform& t = gameObject().transform;
    t.localScale = {s, s, 1};
    const Vec3 at = t.Position();
    // The position is written when it differs, and z is kept.
    if (at.x != screen.x * 0.5f || at.y != screen.y * 0.5f)
        t.SetPosition({screen.x * 0.5f, screen.y * 0.5f, at.z});
}

void Canvas::Serialize(Archive& a) {
    a("uiScaleMode", uiScaleMode);
    a("referenceResolution", referenceResolution);
    a("matchWidthOrHeight", matchWidthOrHeight);
    a("scaleFactor", scaleFactor);
    a("sortingOrder", sortingOrder);
    a("overrideSorting", overrideSorting);
}

}  // namespace engine
