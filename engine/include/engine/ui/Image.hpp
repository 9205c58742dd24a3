#pragma once

#include <string>

#include "engine/ui/EnumCodec.hpp"
#include "engine/ui/Graphic.hpp"

namespace engine {

class Image : public Graphic {
  public:
    RR_COMPONENT(Image)
    // Horizontal: origin 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: the angle the
    // fill starts from, 0 bottom, 1 right, 2 top, 3 left.
    enum class FillMethod { None, Horizontal, Vertical, Radial360 };

    std::string sprite;  // resource name; empty draws a plain rectangle in `color`
    FillMethod fillMethod = FillMethod::None;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);  // clamped to [0, 1]

    void Serialize(Archive& a) override;

  private:
    float fillAmount_ = 1;
};

RR_ENUM_NAMES(Image::FillMethod, "None", "Horizontal", "Vertical", "Radial360");

}  // namespace engine
