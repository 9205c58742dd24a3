/*
 * Holds a number within a range and shows it by moving the anchors of a fill and a handle. Pointer
 * input becomes a fraction of the slider's area, then a value, and goes through Set like the other
 * setters; Set clamps it, updates the visuals and raises onValueChanged if asked. Loading stores
 * the value directly, and OnEnable brings the visuals in line.
 */
#include "engine/ui/Slider.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
float& At(Vec2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}
}  // namespace

float Slider::ClampValue(float v) const {
    // The range may be given backwards, so the bounds are sorted first.
    const float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
    v = Mathf::Clamp(v, lo, hi);
    if (wholeNumbers_) v = std::round(v);
    return v;
}

void Slider::Set(float v, bool sendCallback) {
    v = ClampValue(v);
    // Compared after clamping, so dragging beyond an end does not raise the event again.
    if (v == value_) return;
    value_ = v;
    UpdateVisuals();
    if (sendCallback) onValueChanged.Raise(value_);
}

void Slider::SetValue(float v) {
    Set(v, true);
}
void Slider::SetValueWithoutNotify(float v) {
    Set(v, false);
}

float Slider::normalizedValue() const {
    // Avoids dividing by zero when the range is empty. A backwards range works: 2.5 between 10 and
    // 0 gives 0.75.
    if (std::abs(maxValue_ - minValue_) < 1e-6f) return 0;
    return Mathf::Clamp01((value_ - minValue_) / (maxValue_ - minValue_));
}

void Slider::SetNormalizedValue(float t) {
    SetValue(Mathf::LerpUnclamped(minValue_, maxValue_, Mathf::Clamp01(t)));
}

void Slider::SetMinValue(float v) {
    minValue_ = v;
    Set(value_, true);
    // Set skips the visuals when the value stays the same, yet its fraction may have changed: 5
    // moves from 0.5 to 0.25 when the maximum goes from 10 to 20.
    UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
    maxValue_ = v;
    Set(value_, true);
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool v) {
    wholeNumbers_ = v;
    Set(value_, true);
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    const bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    const int axis =
        direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
    if (RectTransform* f = fillRect.Get()) {
        Vec2 lo{0, 0}, hi{1, 1};
        // A reversed fill grows from the far end: t = 0.3 covers 0.7 to 1.
        if (reverse)
            At(lo, axis) = 1 - t;
        else
            At(hi, axis) = t;
        f->anchorMin = lo;
        f->anchorMax = hi;
    }
    if (RectTransform* h = handleRect.Get()) {
        Vec2 lo{0, 0}, hi{1, 1};
        At(lo, axis) = At(hi, axis) = reverse ? 1 - t : t;
        h->anchorMin = lo;
        h->anchorMax = hi;
    }
}

void Slider::SetFromPointer(Vec2 screen) {
    const RectTransform* area = nullptr;
    // Measures the parent of the fill or handle, since their own anchors move with the value.
    for (RectTransform* r : {fillRect.Get(), handleRect.Get()})
        if (r && r->gameObject().parent())
            if ((area = r->gameObject().parent()->GetComponent<RectTransform>())) break;
    if (!area) area = GetComponent<RectTransform>();
    if (!area) return;
    const Rect r = area->WorldRect();
    const bool horizontal =
        direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    const float extent = horizontal ? r.width : r.height;
    if (extent <= 0) return;
    float t = horizontal ? (screen.x - r.x) / extent : (screen.y - r.y) / extent;
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) t = 1 - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(const PointerEvent& e) {
    Selectable::OnPointerDown(e);
    // The base method returns silently when input is blocked, and its listeners may block it, so
    // the check is repeated.
    if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEvent& e) {
    if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnEnable() {
    UpdateVisuals();
}

void Slider::Serialize(Archive& a) {
    Selectable::Serialize(a);
    a("fillRect", fillRect);
    a("handleRect", handleRect);
    a("direction", direction);
    a("minValue", minValue_);
    a("maxValue", maxValue_);
    a("wholeNumbers", wholeNumbers_);
    float v = value_;
    a("value", v);
    // Clamped last, once the loaded limits and rounding flag are in place.
    if (a.Loading()) value_ = ClampValue(v);
}

}  // namespace engine
