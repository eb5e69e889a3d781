/*
 * Builds a texture path from an atlas and a sprite name and sets it on the material that Awake
 * picked up.
 */
#include "framework/effects/Particle.h"

#include "engine/content/Material.h"
#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "framework/core/App.h"
#include "framework/core/Debugger.h"
#include "framework/resources/ResourceManager.h"

namespace bv::fw {

void Particle::Awake() {
    // A material of another type leaves m_Material null.
    if (Renderer* r = GetComponent<Renderer>()) m_Material = std::dynamic_pointer_cast<Material>(r->material());
}

void Particle::SetParticleTexture(const std::string& atlasName, const std::string& spriteName) {
    if (!m_Material) return;
    std::string path = kAtlasRoot + atlasName + "/" + spriteName;
    // Atlas "Fx" and sprite "spark" give "ResourcesDynamic/ArtRes/Atlas/Fx/spark.png"; "spark.tga"
    // stays as it is.
    if (spriteName.find('.') == std::string::npos) path += ".png";
    ResourceManager* resources = App::resourceManager();
    if (!resources) return;
    // Loaded first so the renderer finds the texture among the loaded packages.
    if (!resources->LoadResourceSync<Texture2D>(path)) {
        Debugger::LogError("Particle: no texture " + path);
        return;
    }
    // The material gets the path, not the loaded texture.
    m_Material->SetTexture("_MainTex", path);
}

}  // namespace bv::fw
