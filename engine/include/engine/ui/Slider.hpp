#pragma once

#include "engine/ui/EnumCodec.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Selectable.hpp"

namespace engine {

// A value between `minValue` and `maxValue`. The fill rectangle (and the handle, when set) are
// re-anchored to show it; pressing or dragging over the fill area sets it.
class Slider : public Selectable, public IDragHandler {
  public:
    RR_COMPONENT(Slider)
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Handle<RectTransform> fillRect;
    Handle<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;
    // Raised with the new value whenever it changes through SetValue or the pointer.
    Event<float> onValueChanged;

    float value() const { return value_; }
    // Clamped to [min, max], rounded when whole numbers are asked for.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float t);
    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    void SetMinValue(float v);
    void SetMaxValue(float v);
    bool wholeNumbers() const { return wholeNumbers_; }
    void SetWholeNumbers(bool v);

    // Re-anchors the fill and handle rectangles for the current value.
    void UpdateVisuals();

    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void Serialize(Archive& a) override;

  protected:
    void OnEnable() override;

  private:
    void Set(float v, bool sendCallback);
    float ClampValue(float v) const;
    void SetFromPointer(Vec2 screen);
    float minValue_ = 0, maxValue_ = 1, value_ = 0;
    bool wholeNumbers_ = false;
};

RR_ENUM_NAMES(Slider::Direction, "LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom");

}  // namespace engine
