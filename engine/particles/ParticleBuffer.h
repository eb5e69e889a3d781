#pragma once
// The live particles of one system as a structure of arrays: one array per attribute, sized once
// to the system's capacity, so a frame's update walks each attribute in order and allocates nothing.
// Removing swaps the last particle into the hole (order is not kept).
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace bv {

struct ParticleBuffer {
    std::vector<float> posX, posY, posZ;
    std::vector<float> velX, velY, velZ;
    std::vector<float> age, lifetime;
    std::vector<float> startSize, rotation;
    std::vector<Color32> startColor;
    std::vector<uint32_t> seed;  // per particle, for effects that need a stable random value
    int count = 0;

    int capacity() const { return int(posX.size()); }
    // Grows or shrinks the arrays; particles past the new capacity are dropped.
    void Reserve(int capacity);
    void Clear() { count = 0; }
    // Appends a particle (the caller checks the capacity).
    int Add() { return count++; }
    void Remove(int i);
};

}  // namespace bv
