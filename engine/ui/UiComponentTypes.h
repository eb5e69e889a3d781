#pragma once
// The UI component types (and the camera, whose library sits below the content reader) as
// templates and scenes name them: how each is created, read from JSON and copied.
namespace bv {

class ComponentRegistry;

// Canvas, CanvasScaler, CanvasGroup, Image, RawImage, Text, Slider, Camera, Mask, RectMask2D,
// GraphicRaycaster, Button, Toggle, ToggleGroup, EventTrigger.
void RegisterUiComponents(ComponentRegistry& registry);

}  // namespace bv
