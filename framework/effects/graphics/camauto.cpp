/*
 * Refits the main camera on every Update: 3:4 asks for 45 degrees and is raised to 56.5, while
 * 9:20 asks for 75 and is cut to 68.5.
 */
#include "framework/effects/graphics/camauto.h"

#include <algorithm>

#include "engine/core/EngineTypes.h"
#include "engine/render/Camera.h"

namespace bv::fw {

float camauto::FieldOfViewFor(int w, int h) {
    if (w <= 0 || h <= 0) return 60.0f;
    float aspect = float(w) / float(h);
    return std::max(56.5f, std::min(0.5625f / aspect * 60.0f, 68.5f));
}

void camauto::Update() {
    if (Camera* cam = Camera::main()) cam->setFieldOfView(FieldOfViewFor(Screen::width(), Screen::height()));
}

}  // namespace bv::fw
