/*
 * Registers four component types, each under its name with two callbacks: one fills a component
 * from a FieldReader, the other copies the same settings from one component to another. A field
 * added to a component has to go into both callbacks, or it is read but lost on copying.
 */
#include "engine/physics/PhysicsComponentTypes.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Material.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

namespace bv {

void RegisterPhysicsComponents(ComponentRegistry& r) {
    r.Register<BoxCollider>(
        "BoxCollider",
        [](BoxCollider& c, FieldReader& f) {
            c.setCenter(f.getVector3("center", c.center()));
            c.setSize(f.getVector3("size", c.size()));
            c.setIsTrigger(f.getBool("isTrigger", c.isTrigger()));
        },
        [](BoxCollider& d, const BoxCollider& s) {
            d.setCenter(s.center());
            d.setSize(s.size());
            d.setIsTrigger(s.isTrigger());
        });
    r.Register<SphereCollider>(
        "SphereCollider",
        [](SphereCollider& c, FieldReader& f) {
            c.setCenter(f.getVector3("center", c.center()));
            float radius = f.getFloat("radius", c.radius());
            // Has to be checked before the setter, which stores the magnitude: -2 would become 2
            // with no sign that the data was wrong.
            if (radius < 0) f.fail("radius", "must not be negative");
            c.setRadius(radius);
            c.setIsTrigger(f.getBool("isTrigger", c.isTrigger()));
        },
        [](SphereCollider& d, const SphereCollider& s) {
            d.setCenter(s.center());
            d.setRadius(s.radius());
            d.setIsTrigger(s.isTrigger());
        });
    r.Register<MeshFilter>(
        "MeshFilter", [](MeshFilter& m, FieldReader& f) { m.setSharedMesh(f.getAsset<Mesh>("mesh")); },
        [](MeshFilter& d, const MeshFilter& s) { d.setSharedMesh(s.sharedMesh()); });
    r.Register<MeshRenderer>(
        "MeshRenderer",
        [](MeshRenderer& m, FieldReader& f) {
            std::vector<std::shared_ptr<Object>> materials;
            // The pointers are converted one by one, because a vector of Material pointers does
            // not convert to a vector of Object pointers.
            for (auto& mat : f.getAssets<Material>("materials")) materials.push_back(mat);
            // An empty list leaves the renderer's present materials in place; the copy callback
            // below has no such check and passes on an empty list too.
            if (!materials.empty()) m.setMaterials(std::move(materials));
            m.setSortingOrder(f.getInt("sortingOrder", m.sortingOrder()));
        },
        [](MeshRenderer& d, const MeshRenderer& s) {
            d.setMaterials(s.materials());
            d.setSortingOrder(s.sortingOrder());
        });
}

}  // namespace bv
