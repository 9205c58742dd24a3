/*
 * Gathers the widget headers behind a single include and declares the function that enters the
 * components in a registry.
 */
#pragma once

#include "engine/ui/AspectRatioFitter.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/ContentSizeFitter.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/LayoutGroup.hpp"
#include "engine/ui/RawImage.hpp"
#include "engine/ui/RectMask.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/TapCatcher.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/Toggle.hpp"
#include "engine/ui/ToggleGroup.hpp"

namespace engine {

// A forward declaration is enough, since the registry is only taken by reference here; code that
// creates one needs its full header.
class ComponentRegistry;

// Every interface component under its class name.
void RegisterUiComponents(ComponentRegistry& registry);

}  // namespace engine
