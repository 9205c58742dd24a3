#pragma once

#include <cstdint>
#include <optional>

#include "engine/GameObject.hpp"
#include "engine/ui/EnumCodec.hpp"

namespace engine {

// The root of an interface tree, drawn over the world in screen space. A root canvas places its
// object at the screen's centre and scales it so that its rectangle, in reference units, covers
// the screen. A canvas inside another one is only a sorting boundary, and only when it overrides
// the sorting.
class Canvas : public Component {
  public:
    RR_COMPONENT(Canvas)
    bool IndexedByWalks() const override { return true; }
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{1080, 1920};
    // 0 keeps the width of the reference, 1 its height; in between mixes the two in log space.
    float matchWidthOrHeight = 0;
    float scaleFactor = 1;  // for ConstantPixelSize
    // Drawing order between canvases: higher on top; ties go by scene order.
    int sortingOrder = 0;
    bool overrideSorting = false;  // nested canvases only

    bool isRootCanvas() const;
    // Screen pixels per canvas unit.
    float ScaleFactor() const;
    // The canvas rectangle in canvas units, centred on its pivot.
    Vec2 CanvasSize() const;
    // Places and scales the root canvas's object for the current screen size.
    void ApplyScreen() const;

    void Serialize(Archive& a) override;

  private:
    // The layout pass asks every frame; both answers change only with the hierarchy (root-ness)
    // or with the screen and the scaling fields, so the last ones are kept with what they came
    // from.
    mutable uint64_t rootVersion_ = UINT64_MAX;
    mutable bool root_ = true;
    struct ScaleInputs {
        ScaleMode mode;
        Vec2 reference, screen;
        float match, factor;
        bool operator==(const ScaleInputs&) const = default;
    };
    mutable std::optional<ScaleInputs> scaleInputs_;
    mutable float scale_ = 1;
    float RootScaleFactor(Vec2 screen) const;
};

RR_ENUM_NAMES(Canvas::ScaleMode, "ConstantPixelSize", "ScaleWithScreenSize");

}  // namespace engine
