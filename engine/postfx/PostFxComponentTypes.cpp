/*
 * Registers the two post-processing components, each with a function that reads its fields from
 * content and one that copies them from one instance to another. A new setting has to be added to
 * both functions, or copies will lack it.
 */
#include "engine/postfx/PostFxComponentTypes.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Material.h"
#include "engine/postfx/BloomPass.h"
#include "engine/postfx/BlurPass.h"

namespace bv {

void RegisterPostFxComponents(ComponentRegistry& registry) {
    registry.Register<BloomPass>(
        "BloomPass",
        [](BloomPass& b, FieldReader& f) {
            b.threshold = f.getFloat("threshold", b.threshold);
            b.intensity = f.getFloat("intensity", b.intensity);
            b.blurSize = f.getFloat("blurSize", b.blurSize);
            b.blurIterations = f.getInt("blurIterations", b.blurIterations);
            if (b.blurIterations < 1 || b.blurIterations > 8) f.fail("blurIterations", "1 to 8");
            // Without a material in the content the default from the constructor stays.
            if (auto m = f.getAsset<Material>("material")) b.setMaterial(m);
        },
        [](BloomPass& d, const BloomPass& s) {
            d.threshold = s.threshold;
            d.intensity = s.intensity;
            d.blurSize = s.blurSize;
            d.blurIterations = s.blurIterations;
            // Only the pointer is copied, so both components draw with the same Material object.
            d.setMaterial(s.material());
        });
    registry.Register<BlurPass>(
        "BlurPass",
        [](BlurPass& b, FieldReader& f) {
            b.setRadius(f.getFloat("radius", b.radius()));
            // The setter raises values below 1 to 1, whereas an out-of-range blurIterations above
            // is reported through fail.
            b.setIterations(f.getInt("iterations", b.iterations()));
        },
        [](BlurPass& d, const BlurPass& s) {
            d.setRadius(s.radius());
            d.setIterations(s.iterations());
        });
}

}  // namespace bv
