/*
 * Keeps an image's fill amount between 0 and 1 and saves and loads its display settings.
 */
#include "engine/ui/Image.hpp"

namespace engine {

void Image::SetFillAmount(float amount) {
    fillAmount_ = Mathf::Clamp01(amount);
}

void Image::Serialize(Archive& a) {
    Graphic::Serialize(a);
    a("sprite", sprite);
    a("fillMethod", fillMethod);
    float fill = fillAmount_;
    a("fillAmount", fill);
    // Loaded values go through the same clamp.
    if (a.Loading()) SetFillAmount(fill);
    a("fillOrigin", fillOrigin);
    a("fillClockwise", fillClockwise);
    a("preserveAspect", preserveAspect);
}

}  // namespace engine
