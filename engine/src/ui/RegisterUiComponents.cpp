/*
 * Enters the UI component types in the registry, each under a string that matches its class name.
 * The string is written out separately, so renaming a class does not change it. Graphic and
 * Selectable, which several of these components build on, are not entered themselves.
 */
#include "engine/Engine.hpp"
#include "engine/ui/Ui.hpp"

namespace engine {

void RegisterUiComponents(ComponentRegistry& registry) {
    registry.Register<RectTransform>("RectTransform");
    registry.Register<Canvas>("Canvas");
    registry.Register<CanvasGroup>("CanvasGroup");
    registry.Register<RectMask>("RectMask");
    registry.Register<Image>("Image");
    registry.Register<Text>("Text");
    registry.Register<RawImage>("RawImage");
    registry.Register<Button>("Button");
    registry.Register<Toggle>("Toggle");
    registry.Register<ToggleGroup>("ToggleGroup");
    registry.Register<Slider>("Slider");
    registry.Register<ScrollRect>("ScrollRect");
    registry.Register<InputField>("InputField");
    registry.Register<AspectRatioFitter>("AspectRatioFitter");
    registry.Register<LayoutGroup>("LayoutGroup");
    registry.Register<ContentSizeFitter>("ContentSizeFitter");
    registry.Register<TapCatcher>("TapCatcher");
}

}  // namespace engine
