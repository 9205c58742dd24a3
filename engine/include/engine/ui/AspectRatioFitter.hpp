#pragma once

#include "engine/ui/EnumCodec.hpp"
#include "engine/ui/RectTransform.hpp"

namespace engine {

// Keeps its rectangle at `aspectRatio` (width / height), applied by the layout pass.
class AspectRatioFitter : public Component {
  public:
    RR_COMPONENT(AspectRatioFitter)
    // FitInParent: as large as fits inside the parent; EnvelopeParent: as small as covers it.
    enum class AspectMode {
        None,
        WidthControlsHeight,
        HeightControlsWidth,
        FitInParent,
        EnvelopeParent
    };

    AspectMode aspectMode = AspectMode::None;
    float aspectRatio = 1;

    void ApplyLayout();
    void Serialize(Archive& a) override;
};

RR_ENUM_NAMES(AspectRatioFitter::AspectMode, "None", "WidthControlsHeight", "HeightControlsWidth",
              "FitInParent", "EnvelopeParent");

}  // namespace engine
