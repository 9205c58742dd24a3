/*
 * Scrolls a content rectangle behind a viewport by dragging, inertia, an elastic spring or a
 * normalized position. OnBeginDrag records the starting points, OnDrag moves the content from
 * them, and LateUpdate measures the speed while dragging, then uses it to carry the content on
 * after release. Bounds and CalculateOffset work in world units, while anchored positions and
 * velocity_ are in the content parent's local units; WorldPerLocal converts between them.
 * LateUpdate also raises onValueChanged, so movement from whatever source is reported there.
 */
#include "engine/ui/ScrollRect.hpp"

#include <cmath>

#include "engine/Engine.hpp"

namespace engine {

namespace {
float& At(Vec2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}
float Get(Vec2 v, int axis) {
    return axis == 0 ? v.x : v.y;
}
float Min(const Rect& r, int axis) {
    return axis == 0 ? r.x : r.y;
}
float Size(const Rect& r, int axis) {
    return axis == 0 ? r.width : r.height;
}
float Max(const Rect& r, int axis) {
    return Min(r, axis) + Size(r, axis);
}

// Damps an overstretch so that it approaches the view size but never reaches it, keeping its sign.
// With 100 of overstretch in a view of 100 the result is (1 - 1 / 1.55) * 100, about 35.5.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - 1 / (std::abs(overStretching) * 0.55f / viewSize + 1)) * viewSize *
           (overStretching < 0 ? -1.0f : 1.0f);
}

// A critically damped spring towards `target`; `velocity` carries over between calls.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2 / smoothTime;
    const float x = omega * dt;
    // A rational approximation of exp(-x).
    const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // True when the step reached or passed the target, from either side; stopping there prevents
    // oscillation.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = 0;
    }
    return out;
}
}  // namespace

RectTransform* ScrollRect::View() const {
    if (RectTransform* v = viewport.Get()) return v;
    return GetComponent<RectTransform>();
}

// Never returns 0, because callers divide by it. The x scale serves both axes.
float ScrollRect::WorldPerLocal() const {
    RectTransform* c = content.Get();
    GameObject* p = c ? c->gameObject().parent() : nullptr;
    const float s = p ? p->transform.LossyScale().x : 1;
    return s != 0 ? s : 1;
}

void ScrollRect::Bounds(Rect& view, Rect& contentBounds) const {
    RectTransform* v = View();
    RectTransform* c = content.Get();
    view = v ? v->WorldRect() : Rect{};
    contentBounds = c ? c->WorldRect() : view;
    if (!c) return;
    for (int axis = 0; axis < 2; ++axis) {
        // Content smaller than the view is treated as if it filled it, growing away from its
        // pivot. In a view of 100, content from 20 to 80 with pivot 1 becomes -20 to 80, so its
        // top edge stays the one that is aligned.
        const float excess = Size(view, axis) - Size(contentBounds, axis);
        if (excess <= 0) continue;
        const float pivot = axis == 0 ? c->pivot.x : c->pivot.y;
        float& mn = axis == 0 ? contentBounds.x : contentBounds.y;
        float& sz = axis == 0 ? contentBounds.width : contentBounds.height;
        mn -= excess * pivot;
        sz = Size(view, axis);
    }
}

// Returns the correction that closes a gap between content and view edge after a move by delta.
// With a view of 0 to 100 and content of -50 to 150, a move of 70 puts the near edge at 20, so the
// correction is -20.
Vec2 ScrollRect::CalculateOffset(Vec2 delta) const {
    Vec2 offset{};
    if (movementType == MovementType::Unrestricted || !content) return offset;
    Rect view, cb;
    Bounds(view, cb);
    for (int axis = 0; axis < 2; ++axis) {
        if (!(axis == 0 ? horizontal : vertical)) continue;
        const float d = At(delta, axis);
        const float minOffset = Min(view, axis) - (Min(cb, axis) + d);
        const float maxOffset = Max(view, axis) - (Max(cb, axis) + d);
        if (minOffset < -0.001f)
            At(offset, axis) = minOffset;
        else if (maxOffset > 0.001f)
            At(offset, axis) = maxOffset;
    }
    return offset;
}

void ScrollRect::MoveContentBy(Vec2 worldDelta) {
    RectTransform* c = content.Get();
    if (!c || (worldDelta.x == 0 && worldDelta.y == 0)) return;
    const float s = WorldPerLocal();
    c->SetAnchoredPosition(c->anchoredPosition() + Vec2{worldDelta.x / s, worldDelta.y / s});
}

Vec2 ScrollRect::normalizedPosition() const {
    Rect view, cb;
    Bounds(view, cb);
    Vec2 out{};
    for (int axis = 0; axis < 2; ++axis) {
        // 0 means the lower edges meet and 1 the upper ones. Content from -50 to 150 in a view of
        // 0 to 100 hides 100 and gives 50 / 100 = 0.5.
        const float hidden = Size(cb, axis) - Size(view, axis);
        if (hidden <= 0.001f)
            At(out, axis) = Min(view, axis) > Min(cb, axis) + 0.001f ? 1.0f : 0.0f;
        else
            At(out, axis) = (Min(view, axis) - Min(cb, axis)) / hidden;
    }
    return out;
}

void ScrollRect::SetNormalized(int axis, float value) {
    if (!content) return;
    Rect view, cb;
    Bounds(view, cb);
    const float hidden = Size(cb, axis) - Size(view, axis);
    // The inverse of normalizedPosition. The value is not clamped, so one outside 0 to 1 moves the
    // content past its edge.
    const float desiredMin = Min(view, axis) - value * hidden;
    const float delta = desiredMin - Min(cb, axis);
    if (std::abs(delta) > 0.01f) {
        Vec2 d{};
        At(d, axis) = delta;
        MoveContentBy(d);
    }
    // Otherwise leftover inertia would carry the content away from the requested position.
    At(velocity_, axis) = 0;
}

void ScrollRect::SetNormalizedPosition(Vec2 position) {
    SetNormalized(0, position.x);
    SetNormalized(1, position.y);
}
void ScrollRect::SetHorizontalNormalizedPosition(float x) {
    SetNormalized(0, x);
}
void ScrollRect::SetVerticalNormalizedPosition(float y) {
    SetNormalized(1, y);
}

void ScrollRect::OnInitializePotentialDrag(const PointerEvent&) {
    // Pressing stops content that is still gliding.
    velocity_ = {};
}

void ScrollRect::OnBeginDrag(const PointerEvent& e) {
    if (!isActiveAndEnabled() || !content) return;
    pointerStart_ = e.position;
    contentStart_ = content->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(const PointerEvent& e) {
    RectTransform* c = content.Get();
    if (!dragging_ || !c || !isActiveAndEnabled()) return;
    const float s = WorldPerLocal();
    const Vec2 current = c->anchoredPosition();
    // Measured from the start of the drag rather than the last event, so corrections at an edge do
    // not build up and the content stays with the pointer.
    Vec2 wanted = contentStart_ + (e.position - pointerStart_) * (1 / s);
    if (!horizontal) wanted.x = current.x;
    if (!vertical) wanted.y = current.y;
    Vec2 worldDelta = (wanted - current) * s;
    const Vec2 offset = CalculateOffset(worldDelta);
    worldDelta = worldDelta + offset;
    // The offset has cancelled the overshoot completely; this gives a damped part of it back.
    // Dragged 100 past the edge of a 100 view, the content ends up about 35.5 past it.
    if (movementType == MovementType::Elastic) {
        Rect view, cb;
        Bounds(view, cb);
        for (int axis = 0; axis < 2; ++axis)
            if (Get(offset, axis) != 0)
                At(worldDelta, axis) -= RubberDelta(Get(offset, axis), Size(view, axis));
    }
    MoveContentBy(worldDelta);
}

void ScrollRect::OnEndDrag(const PointerEvent&) {
    dragging_ = false;
}

// A drag or glide in progress does not resume when the component is enabled again.
void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity_ = {};
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.Get();
    if (!c) return;
    const float dt = engine().time.unscaledDeltaTime;
    const float s = WorldPerLocal();
    if (dt > 0 && !dragging_) {
        const Vec2 offset = CalculateOffset({});
        Vec2 position = c->anchoredPosition();
        const Vec2 start = position;
        for (int axis = 0; axis < 2; ++axis) {
            float& v = At(velocity_, axis);
            // Converted to local units to match position and velocity_.
            const float off = Get(offset, axis) / s;
            if (movementType == MovementType::Elastic && off != 0) {
                float& p = At(position, axis);
                p = SmoothDamp(p, p + off, v, elasticity, dt);
                if (std::abs(v) < 1) v = 0;
            } else if (inertia) {
                // decelerationRate is the share of speed left after one second, whatever the frame
                // rate: at 0.25, half a second leaves 0.5.
                v *= std::pow(decelerationRate, dt);
                if (std::abs(v) < 1) v = 0;
                At(position, axis) += v * dt;
            } else {
                v = 0;
            }
        }
        Vec2 worldDelta = (position - start) * s;
        if (movementType == MovementType::Clamped) {
            // Takes back the part of the glide that passes an edge and stops that axis, so no
            // speed is left pushing against it.
            const Vec2 back = CalculateOffset(worldDelta);
            worldDelta = worldDelta + back;
            for (int axis = 0; axis < 2; ++axis)
                if (Get(back, axis) != 0) At(velocity_, axis) = 0;
        }
        MoveContentBy(worldDelta);
    }
    if (dt > 0 && dragging_ && inertia) {
        const Vec2 now = c->anchoredPosition();
        const Vec2 measured = (now - prevPosition_) * (1 / dt);
        // Smooths the measured speed so one uneven frame does not decide the glide: a 0.02 s frame
        // counts for 0.2, and one of 0.1 s or more replaces the old value.
        const float k = Mathf::Clamp01(dt * 10);
        velocity_ = velocity_ + (measured - velocity_) * k;
    }
    // Recorded outside drags too, so the first measurement of a drag covers one frame's movement.
    prevPosition_ = c->anchoredPosition();
    const Vec2 n = normalizedPosition();
    if (!(n == lastReported_)) {
        lastReported_ = n;
        onValueChanged.Raise(n);
    }
}

void ScrollRect::Serialize(Archive& a) {
    a("content", content);
    a("viewport", viewport);
    a("horizontal", horizontal);
    a("vertical", vertical);
    a("movementType", movementType);
    a("elasticity", elasticity);
    a("inertia", inertia);
    a("decelerationRate", decelerationRate);
}

}  // namespace engine
