/*
 * Sizes a rectangle to a width-to-height ratio, from one of its own sides or from its parent's
 * rectangle.
 */
#include "engine/ui/AspectRatioFitter.hpp"

namespace engine {

void AspectRatioFitter::ApplyLayout() {
    RectTransform* rt = GetComponent<RectTransform>();
    if (!rt || aspectRatio <= 0) return;
    switch (aspectMode) {
        case AspectMode::None:
            return;
        // A width of 300 at ratio 1.5 gives a height of 200.
        case AspectMode::WidthControlsHeight:
            rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical,
                                          rt->size().x / aspectRatio);
            return;
        case AspectMode::HeightControlsWidth:
            rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal,
                                          rt->size().y * aspectRatio);
            return;
        case AspectMode::FitInParent:
        case AspectMode::EnvelopeParent: {
            const GameObject* parent = gameObject().parent();
            const Rect pr = parent ? LayoutRectOf(*parent) : Rect{};
            // In a 200 by 100 parent at ratio 1, fitting takes the height and gives 100 by 100;
            // enveloping takes the width and gives 200 by 200.
            const bool byHeight =
                (pr.height * aspectRatio < pr.width) == (aspectMode == AspectMode::FitInParent);
            const Vec2 s = byHeight ? Vec2{pr.height * aspectRatio, pr.height}
                                    : Vec2{pr.width, pr.width / aspectRatio};
            // With anchors stretched to the parent, sizeDelta is the difference from its size:
            // -100 and 0 for the fitted case above.
            rt->anchorMin = {0, 0};
            rt->anchorMax = {1, 1};
            rt->sizeDelta = {s.x - pr.width, s.y - pr.height};
            if (!(rt->anchoredPosition() == Vec2{})) rt->SetAnchoredPosition({});
            return;
        }
    }
}

void AspectRatioFitter::Serialize(Archive& a) {
    a("aspectMode", aspectMode);
    a("aspectRatio", aspectRatio);
}

}  // namespace engine
