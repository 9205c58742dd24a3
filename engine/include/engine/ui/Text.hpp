/*
 * Declares a drawable label whose content and style are plain public fields, with colour and tap
 * catching inherited from Graphic.
 */
#pragma once

#include <string>

#include "engine/ui/EnumCodec.hpp"
#include "engine/ui/Graphic.hpp"

namespace engine {

// A label.
class Text : public Graphic {
  public:
    RR_COMPONENT(Text)
    enum class Alignment {
        UpperLeft,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight
    };

    std::string text;  // UTF-8
    std::string font;  // resource name; empty: the default font
    float fontSize = 36;
    Alignment alignment = Alignment::MiddleCenter;

    void Serialize(Archive& a) override;
};

// These names are listed in the same order as the enumerators; keep both lists in step when adding
// or moving one.
RR_ENUM_NAMES(Text::Alignment, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft",
              "MiddleCenter", "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight");

}  // namespace engine
