#pragma once

#include "engine/ui/EnumCodec.hpp"
#include "engine/ui/RectTransform.hpp"

namespace engine {

// Sizes its rectangle to the preferred size of the layout group on the same object (a scroll
// view's content that grows with its items). Applied by the layout pass before the group.
class ContentSizeFitter : public Component {
  public:
    RR_COMPONENT(ContentSizeFitter)
    enum class FitMode { Unconstrained, PreferredSize };

    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void ApplyLayout();
    void Serialize(Archive& a) override;
};

RR_ENUM_NAMES(ContentSizeFitter::FitMode, "Unconstrained", "PreferredSize");

}  // namespace engine
