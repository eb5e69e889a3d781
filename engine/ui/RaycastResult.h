#pragma once
// One graphic under a screen point, with what decides its place among the others: overlay or
// camera, camera depth, sorting layer and order, the draw order inside its canvas.
#include "engine/core/Math.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"
#include "engine/ui/Graphic.h"

namespace bv {

struct RaycastResult {
    Handle<GameObject> gameObject;
    Handle<Graphic> graphic;
    Handle<Camera> eventCamera;  // null for overlay canvases
    float distance = 0;          // along the ray from the camera (0 for overlays)
    int sortingLayer = 0;        // the layer's value, not its id
    int sortingOrder = 0;
    int depth = 0;               // draw order inside its canvas: later is on top
    int index = 0;               // place in the sorted list
    Vector3 worldPosition;
    Vector2 screenPosition;

    GameObject* target() const { return gameObject.get(); }
    bool isValid() const { return gameObject.get() != nullptr; }
    void Clear() { *this = RaycastResult{}; }
};

}  // namespace bv
