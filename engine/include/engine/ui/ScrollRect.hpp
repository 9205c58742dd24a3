#pragma once

#include "engine/Event.hpp"
#include "engine/ui/EnumCodec.hpp"
#include "engine/ui/PointerEvent.hpp"
#include "engine/ui/RectTransform.hpp"

namespace engine {

// A scroll view: dragging moves `content` inside `viewport` (its own rectangle when unset).
// Pair the viewport with a RectMask so that what scrolls out of view cannot be tapped. A drag
// that starts on a button inside the content scrolls and cancels the button's click.
class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
  public:
    RR_COMPONENT(ScrollRect)
    // Elastic lets a drag pull past the edges and springs back; Clamped stops at them.
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Handle<RectTransform> content;
    Handle<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;  // seconds the spring-back roughly takes
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept after one second
    // Raised with the normalized position whenever the content moves.
    Event<Vec2> onValueChanged;

    // (0, 0) shows the bottom left of the content, (1, 1) its top right.
    Vec2 normalizedPosition() const;
    void SetNormalizedPosition(Vec2 position);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float x);
    void SetVerticalNormalizedPosition(float y);
    Vec2 velocity() const { return velocity_; }
    void StopMovement() { velocity_ = {}; }

    void OnInitializePotentialDrag(const PointerEvent& e) override;
    void OnBeginDrag(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnEndDrag(const PointerEvent& e) override;
    void Serialize(Archive& a) override;

  protected:
    void LateUpdate() override;
    void OnDisable() override;

  private:
    RectTransform* View() const;
    // World-space bounds of the view and of the content (grown to the view's size when smaller).
    void Bounds(Rect& view, Rect& contentBounds) const;
    // The move that puts the content back inside the view after moving it by `delta` (world).
    Vec2 CalculateOffset(Vec2 delta) const;
    void MoveContentBy(Vec2 worldDelta);
    float WorldPerLocal() const;
    void SetNormalized(int axis, float value);

    bool dragging_ = false;
    Vec2 pointerStart_{};
    Vec2 contentStart_{};
    Vec2 velocity_{};  // local units per second
    Vec2 prevPosition_{};
    Vec2 lastReported_{-1, -1};
};

RR_ENUM_NAMES(ScrollRect::MovementType, "Unrestricted", "Elastic", "Clamped");

}  // namespace engine
