#pragma once
// One pooled particle object during one play of a pack: where it was placed, the factors applied
// to its particle systems (so they can be undone before the object goes back to its pool) and
// the layer it arrived with.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "framework/effects/EffectPack.h"
#include "framework/effects/EffectParticles.h"

namespace bv::fw {

class Effect {
public:
    // Where the slot's object is: still coming from its pool, handed over, or never coming
    // (its template is missing).
    enum class Arrival { Waiting, Arrived, Missing };

    Effect() = default;
    virtual ~Effect() = default;
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    Handle<GameObject> EffectObject;
    float m_scaleChange = 1;
    Handle<GameObject> m_refObject;
    Handle<GameObject> m_anchorObject;
    EffectPack::Attribute m_attribute;
    std::vector<Handle<EffectParticles::System>> m_particleSystems;
    float m_speedChange = 1;
    Handle<GameObject> m_anchor;
    int m_layer = 0;
    Arrival m_Arrival = Arrival::Waiting;

    bool IsWaiting() const { return m_Arrival == Arrival::Waiting; }
    bool IsMissing() const { return m_Arrival == Arrival::Missing; }

    void Init(GameObject* effectObject);
    void Play(GameObject* refObject, Vector3 position, Vector3 offset, float scale, Quaternion rotation,
              Quaternion localRotation, bool isLocal, bool onlyNAttachRotate, float playbackSpeed, int layer, int order,
              const EffectPack::Attribute& attribute);
    void PlayLineEffect(GameObject* refObject, Transform* from, Transform* to, const EffectPack::Attribute& attribute);
    void Stop(bool isFadeOut);
    virtual void Restore();
    virtual void SetScale(float scale);
    void SetLayer(int layer);
    void SetOrder(int order);
    void SetPlaybackSpeed(float speed);
    void SetEffectRotation(Quaternion rotation, bool onlyNAttachRotate);
    void SetEffectLocalRotation(Quaternion rotation, bool onlyNAttachRotate);

private:
    // Parents the object under its anchor (or a fixing holder) for an attached attribute.
    void Attach(GameObject* obj, GameObject* refObject, GameObject* anchor);
    // Undoes the scale factor on the particle systems' objects.
    void UndoScale();
};

}  // namespace bv::fw
