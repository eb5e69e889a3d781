#pragma once
// Shakes its object (a camera, usually) around its rest position: after a delay, count jolts one
// duration apart, each smaller than the last, then back to rest. Jolts keep real-time pace when
// the game's time is slowed.
#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace bv::fw {

class CameraQuake : public Behaviour {
public:
    CameraQuake() : Behaviour(kUpdate) {}
    std::string_view typeName() const override { return "CameraQuake"; }

    float size = -1;  // authoring value; not read
    float sizex = 0;
    float sizey = 0;
    float sizez = 0;
    int32_t count = 20;
    float delay = 0;
    float duration = 0;
    Vector3 originPos{};
    bool isQuake = false;
    int32_t countTimer = 0;
    float durationTimer = 0;
    float delayTimer = 0;

    bool IsQuake() const { return isQuake; }
    // Zeroes the timers and puts the object back at originPos.
    void SetIsQuake(bool quake);
    void Play() { SetIsQuake(true); }
    void Stop() { SetIsQuake(false); }

    void Update() override;
};

}  // namespace bv::fw
