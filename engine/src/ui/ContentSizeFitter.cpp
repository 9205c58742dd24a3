/*
 * Resizes a rectangle to the size its layout group prefers, on the axes set to do so.
 */
#include "engine/ui/ContentSizeFitter.hpp"

#include "engine/ui/LayoutGroup.hpp"

namespace engine {

void ContentSizeFitter::ApplyLayout() {
    RectTransform* rt = GetComponent<RectTransform>();
    LayoutGroup* group = GetComponent<LayoutGroup>();
    if (!rt || !group || !group->enabled()) return;
    // Measured once, before either axis changes, so the new width does not feed into the height in
    // this call.
    const Vec2 preferred = group->PreferredSize(rt->rect());
    if (horizontalFit == FitMode::PreferredSize)
        rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, preferred.x);
    if (verticalFit == FitMode::PreferredSize)
        rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, preferred.y);
}

void ContentSizeFitter::Serialize(Archive& a) {
    a("horizontalFit", horizontalFit);
    a("verticalFit", verticalFit);
}

}  // namespace engine
