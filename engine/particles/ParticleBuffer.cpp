/*
 * Resizes the parallel particle arrays and fills the gap left by a removed particle.
 */
#include "engine/particles/ParticleBuffer.h"

namespace bv {

void ParticleBuffer::Reserve(int capacity) {
    if (capacity < 0) capacity = 0;
    size_t n = size_t(capacity);
    for (auto* v : {&posX, &posY, &posZ, &velX, &velY, &velZ, &age, &lifetime, &startSize, &rotation}) v->resize(n);
    startColor.resize(n);
    // Every array must keep the same length, since capacity() looks at posX alone.
    seed.resize(n);
    if (count > capacity) count = capacity;
}

// Index i then holds a different particle, so a loop that removes should run from the end.
void ParticleBuffer::Remove(int i) {
    int last = --count;
    if (i == last) return;
    posX[i] = posX[last];
    posY[i] = posY[last];
    posZ[i] = posZ[last];
    velX[i] = velX[last];
    velY[i] = velY[last];
    velZ[i] = velZ[last];
    age[i] = age[last];
    lifetime[i] = lifetime[last];
    startSize[i] = startSize[last];
    rotation[i] = rotation[last];
    startColor[i] = startColor[last];
    seed[i] = seed[last];
}

}  // namespace bv
