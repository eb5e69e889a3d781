#pragma once
// The UI component types (and the camera, whose library sits below the content reader) as
// templates and scenes name them: how each is created, read from JSON and copied.
namespace bv {

class ComponentRegistry;
class FieldReader;
class Selectable;

// Canvas, CanvasScaler, CanvasGroup, Image, RawImage, Text, Slider, Camera, Mask, RectMask2D,
// GraphicRaycaster, Button, Toggle, ToggleGroup, EventTrigger.
void RegisterUiComponents(ComponentRegistry& registry);
// The layout pieces and the scrolling and text controls (UiControlTypes.cpp): LayoutElement,
// HorizontalLayoutGroup, VerticalLayoutGroup, GridLayoutGroup, ContentSizeFitter, ScrollRect,
// Scrollbar, InputField. RegisterUiComponents registers them too.
void RegisterUiControlComponents(ComponentRegistry& registry);
// The fields every selectable control reads (interactable, targetGraphic, navigation and its
// explicit targets, transition, colors) and copies.
void ReadSelectableFields(Selectable& s, FieldReader& f);
void CopySelectableFields(Selectable& d, const Selectable& s);

}  // namespace bv
