/*
 * Runs one effect object through repeated plays. Init records the object and its layer, Play
 * places it, attaches it if asked and restarts its particles, Stop ends a play, and Restore undoes
 * scale, speed, holder and layer so the object can be used again. Scaling, speed and Stop work on
 * the particle systems that Play collected. Line effects start in PlayLineEffect instead, which
 * sets the two ends of a UVChainLightning.
 */
#include "framework/effects/Effect.h"

#include "engine/core/Transform.h"
#include "framework/core/App.h"
#include "framework/core/SceneObjectExtension.h"
#include "framework/effects/Attacher.h"
#include "framework/effects/NEffectManager.h"
#include "framework/effects/UVChainLightning.h"

namespace bv::fw {

namespace {

// Multiplies instead of assigning, so each system's own scale survives: 0.5 times 2 is 1, and a
// later factor of 0.5 brings back 0.5. Systems destroyed in the meantime are skipped.
void ScaleBy(const std::vector<Handle<EffectParticles::System>>& systems, float factor) {
    for (const auto& h : systems) {
        EffectParticles::System* ps = h.get();
        if (!ps) continue;
        Transform* t = ps->transform();
        t->setLocalScale(t->localScale() * factor);
    }
}

}  // namespace

void Effect::Init(GameObject* effectObject) {
    EffectObject = effectObject;
    // Remembered so that Restore can undo a layer set by Play or SetLayer.
    m_layer = effectObject ? effectObject->layer() : 0;
    m_Arrival = effectObject ? Arrival::Arrived : Arrival::Missing;
}

void Effect::Play(GameObject* refObject, Vector3 position, Vector3 offset, float scale, Quaternion rotation,
                  Quaternion localRotation, bool isLocal, bool onlyNAttachRotate, float playbackSpeed, int layer,
                  int order, const EffectPack::Attribute& attribute) {
    m_refObject = refObject;
    m_attribute = attribute;
    GameObject* obj = EffectObject.get();
    if (!obj) return;
    if (layer >= 0) SetLayer(layer);
    // An order of -998 is applied and -999 leaves the object's order alone, just as a negative
    // layer does above.
    if (order >= -998) SetOrder(order);

    GameObject* anchor = refObject ? SceneObjectExtension::GetSceneObjectByName(refObject, attribute.Anchor) : nullptr;
    // Without an object of the anchor's name the effect uses refObject itself; with no refObject
    // it is placed in world space.
    if (!anchor) anchor = refObject;
    m_anchor = anchor;
    Transform* t = obj->transform();
    if (anchor) {
        Transform* at = anchor->transform();
        t->setRotation(at->rotation());
        // An attached effect ignores the position passed in. The attribute's Offset turns with the
        // anchor, while the offset argument is added in world axes: under an anchor turned 180
        // degrees about Y, an Offset of (1, 0, 0) shifts the effect by -1 in x.
        if (attribute.IsAttach) position = at->position();
        Vector3 o{attribute.Offset[0], attribute.Offset[1], attribute.Offset[2]};
        t->setPosition(position + at->rotation() * o + offset);
        if (attribute.IsAttach) Attach(obj, refObject, anchor);
    } else {
        Vector3 o{attribute.Offset[0], attribute.Offset[1], attribute.Offset[2]};
        t->setPosition(position + o + offset);
    }

    obj->SetActive(true);
    // Has to precede SetScale and SetPlaybackSpeed, which walk this list.
    m_particleSystems = EffectParticles::Collect(obj);
    for (const auto& h : m_particleSystems)
        if (EffectParticles::System* ps = h.get()) EffectParticles::Restart(ps);
    SetScale(scale);
    SetEffectRotation(rotation, onlyNAttachRotate);
    // Comes after the world rotation so that it replaces it.
    if (isLocal) SetEffectLocalRotation(localRotation, onlyNAttachRotate);
    SetPlaybackSpeed(playbackSpeed);
}

void Effect::Attach(GameObject* obj, GameObject* refObject, GameObject* anchor) {
    Transform* parent = anchor->transform();
    const EffectPack::Attribute& a = m_attribute;
    // Fixing any part needs a holder between anchor and effect, so that Attacher can correct the
    // holder and leave the effect's own transform alone.
    if (a.IsFixedTranslate || a.IsFixedRotation || a.IsFixedScale) {
        NEffectManager* manager = App::effectManager();
        GameObject* holder = manager ? manager->CreateObject(refObject->name() + "-" + anchor->name())
                                     : GameObject::Create(refObject->name() + "-" + anchor->name());
        // Posed on the anchor first, because Attacher's Start records the holder's pose as the one
        // to keep.
        holder->transform()->setPosition(parent->position());
        holder->transform()->setRotation(parent->rotation());
        holder->transform()->SetParent(parent, true);
        auto* attacher = holder->AddComponent<Attacher>();
        attacher->IsFixedTranslate = a.IsFixedTranslate;
        attacher->IsFixedRotation = a.IsFixedRotation;
        attacher->IsFixedScale = a.IsFixedScale;
        m_anchorObject = holder;
        parent = holder->transform();
    }
    obj->transform()->SetParent(parent, true);
    obj->transform()->setLocalScale(Vector3{1, 1, 1} * m_scaleChange);
}

void Effect::PlayLineEffect(GameObject* refObject, Transform* from, Transform* to, const EffectPack::Attribute& attribute) {
    m_refObject = refObject;
    m_attribute = attribute;
    GameObject* obj = EffectObject.get();
    if (!obj) return;
    if (auto* line = obj->GetComponentInChildren<UVChainLightning>(true)) {
        line->start = from;
        line->target = to;
        if (attribute.IsBerzierLine) {
            line->isBerzier = true;
            // For a curved line, Offset bends the curve and does not place the effect.
            line->berzierPointOffset = {attribute.Offset[0], attribute.Offset[1], attribute.Offset[2]};
        }
    }
    obj->SetActive(true);
}

void Effect::Stop(bool isFadeOut) {
    GameObject* obj = EffectObject.get();
    if (!obj) return;
    // A line has no fade: its ends are cleared and it is switched off at once, whatever isFadeOut
    // says.
    if (m_attribute.IsLineEffect) {
        if (auto* line = obj->GetComponentInChildren<UVChainLightning>(true)) {
            line->start = nullptr;
            line->target = nullptr;
        }
        obj->SetActive(false);
        return;
    }
    for (const auto& h : m_particleSystems)
        if (EffectParticles::System* ps = h.get()) EffectParticles::StopEmitting(ps);
    // When fading, the object stays active so that living particles can finish; Restore switches
    // it off later.
    if (!isFadeOut) obj->SetActive(false);
}

void Effect::UndoScale() {
    // A scale of 4 is undone with 0.25. A factor of 1 needs no work, and 0 has no inverse.
    if (m_scaleChange != 1 && m_scaleChange != 0) ScaleBy(m_particleSystems, 1.0f / m_scaleChange);
    m_scaleChange = 1;
}

void Effect::Restore() {
    GameObject* obj = EffectObject.get();
    if (!obj) return;
    UndoScale();
    // NOTE: a pooled object keeps its particle systems; a speed left on them would carry into
    // the next play that asks for the normal speed (which changes nothing when its factor is 1).
    SetPlaybackSpeed(1);
    if (GameObject* holder = m_anchorObject.get()) {
        // Deferred: the object leaves the holder for its pool before the holder goes.
        Object::Destroy(holder);
        m_anchorObject.reset();
    }
    if (obj->layer() != m_layer) SceneObjectExtension::SetLayerRecursively(obj, m_layer);
    obj->SetActive(false);
}

void Effect::SetScale(float scale) {
    if (!EffectObject) return;
    // Undoing first keeps scales from stacking: 2 followed by 3 ends at 3 times the original, not
    // 6.
    UndoScale();
    m_scaleChange = scale;
    if (scale != 1) ScaleBy(m_particleSystems, scale);
}

void Effect::SetLayer(int layer) {
    GameObject* obj = EffectObject.get();
    if (obj && obj->layer() != layer) SceneObjectExtension::SetLayerRecursively(obj, layer);
}

void Effect::SetOrder(int order) {
    if (GameObject* obj = EffectObject.get()) SceneObjectExtension::SetOrder(obj, order);
}

void Effect::SetPlaybackSpeed(float speed) {
    if (!EffectObject) return;
    // Going from 2 back to 1 resets the systems once; from 1 to 1 touches none.
    if (m_speedChange != 1)
        for (const auto& h : m_particleSystems)
            if (EffectParticles::System* ps = h.get()) EffectParticles::SetSimulationSpeed(ps, 1);
    m_speedChange = speed;
    if (speed != 1)
        for (const auto& h : m_particleSystems)
            if (EffectParticles::System* ps = h.get()) EffectParticles::SetSimulationSpeed(ps, speed);
}

void Effect::SetEffectRotation(Quaternion rotation, bool onlyNAttachRotate) {
    GameObject* obj = EffectObject.get();
    // With onlyNAttachRotate set, an attached effect keeps the anchor's rotation that Play gave
    // it.
    if (!obj || (onlyNAttachRotate && m_attribute.IsAttach)) return;
    obj->transform()->setRotation(rotation);
}

void Effect::SetEffectLocalRotation(Quaternion rotation, bool onlyNAttachRotate) {
    GameObject* obj = EffectObject.get();
    if (!obj || (onlyNAttachRotate && m_attribute.IsAttach)) return;
    obj->transform()->setLocalRotation(rotation);
}

}  // namespace bv::fw
