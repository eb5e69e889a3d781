#pragma once
// The UI component types (and the camera, whose library sits below the content reader) as
// templates and scenes name them: how each is created, read from JSON and copied.
namespace bv {

class ComponentRegistry;

// Canvas, CanvasScaler, CanvasGroup, Image, RawImage, Text, Slider, Camera, Mask, RectMask2D,
// GraphicRaycaster, Button, Toggle, ToggleGroup, EventTrigger.
void RegisterUiComponents(ComponentRegistry& registry);
// The layout pieces and the scrolling and text controls (UiControlTypes.cpp): LayoutElement,
// HorizontalLayoutGroup, VerticalLayoutGroup, GridLayoutGroup, ContentSizeFitter, ScrollRect,
// Scrollbar, InputField. RegisterUiComponents registers them too.
void RegisterUiControlComponents(ComponentRegistry& registry);

}  // namespace bv
