/*
 * Turns JSON into an EffectPack and stops at the first problem with an EffectPackError. Text and
 * loaded assets both end in FromJson, which wraps the document in a FieldReader and gives each
 * list element a reader of its own. A reader notes every key it is asked for, and the closing
 * done() rejects the rest, so done() has to come after all the reads. A field added to a record
 * must also be read here, or packs that use it are refused.
 */
#include "framework/effects/EffectPack.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/content/JsonAsset.h"

namespace bv::fw {

namespace {

using json = nlohmann::json;

// Reads one JSON object into a record: every key must be a known field of the right type; the
// fields not given keep the record's defaults.
class FieldReader {
public:
    FieldReader(const std::string& pack, std::string where, const json& obj) : m_Pack(pack), m_Where(std::move(where)), m_Obj(obj) {
        // Needed because find on a JSON value that is not an object just gives end(): an empty
        // list would otherwise pass as a record full of defaults.
        if (!obj.is_object()) fail("", "expected an object");
    }

    void text(const char* key, std::string& out) {
        if (const json* v = take(key)) {
            if (!v->is_string()) fail(key, "expected a string");
            out = v->get<std::string>();
        }
    }
    void flag(const char* key, bool& out) {
        if (const json* v = take(key)) {
            if (!v->is_boolean()) fail(key, "expected true or false");
            out = v->get<bool>();
        }
    }
    // Seconds and the like: finite and not negative.
    void seconds(const char* key, float& out) {
        if (const json* v = take(key)) {
            out = number(key, *v);
            if (out < 0) fail(key, "cannot be negative");
        }
    }
    void real(const char* key, float& out) {
        if (const json* v = take(key)) out = number(key, *v);
    }
    void integer(const char* key, int32_t& out, int64_t lo = std::numeric_limits<int32_t>::min(),
                 int64_t hi = std::numeric_limits<int32_t>::max()) {
        if (const json* v = take(key)) {
            if (!v->is_number_integer()) fail(key, "expected a whole number");
            // Unsigned values are capped before the cast to signed. Without the cap
            // 18446744073709551615 would turn into -1 and pass for a field such as Loop, which
            // accepts the whole int32 range; capped, it fails the test below.
            int64_t i = v->is_number_unsigned() ? int64_t(std::min<uint64_t>(v->get<uint64_t>(), uint64_t(INT64_MAX)))
                                                : v->get<int64_t>();
            if (i < lo || i > hi) fail(key, "must be from " + std::to_string(lo) + " to " + std::to_string(hi));
            out = int32_t(i);
        }
    }
    void vec3(const char* key, EffectPack::Vec3& out) {
        if (const json* v = take(key)) {
            if (!v->is_array() || v->size() != 3) fail(key, "expected three numbers [x, y, z]");
            for (size_t i = 0; i < 3; ++i) out[i] = number(key, (*v)[i]);
        }
    }
    template <class T>
    void list(const char* key, std::vector<T>& out, const std::function<T(FieldReader&)>& read) {
        if (const json* v = take(key)) {
            if (!v->is_array()) fail(key, "expected a list");
            for (size_t i = 0; i < v->size(); ++i) {
                FieldReader r(m_Pack, path(key) + "[" + std::to_string(i) + "]", (*v)[i]);
                out.push_back(read(r));
                // Closes each element right after its own reads, so an unknown key is reported
                // with the element's index.
                r.done();
            }
        }
    }
    // Any key left over is unknown: a misspelt field would otherwise fall back to its default.
    void done(std::initializer_list<const char*> ignored = {}) {
        for (auto& [k, v] : m_Obj.items()) {
            // Ignored keys are accepted without having been read.
            bool skip = std::any_of(ignored.begin(), ignored.end(), [&](const char* i) { return k == i; });
            if (!skip && !m_Taken.count(k)) fail(k, "unknown field");
        }
    }
    // Always throws, and callers rely on that: ReadTweenAttr dereferences its lookup result
    // straight after the check.
    [[noreturn]] void fail(const std::string& key, const std::string& what) const {
        std::string at = path(key);
        throw EffectPackError("effect pack '" + m_Pack + "': " + (at.empty() ? "" : at + ": ") + what);
    }

private:
    // Builds the place named in errors. The root has an empty m_Where, so its key stands alone; in
    // the third attribute, "DelayTime" becomes "Attributes[2].DelayTime".
    std::string path(const std::string& key) const {
        if (key.empty()) return m_Where;
        return m_Where.empty() ? key : m_Where + "." + key;
    }
    const json* take(const char* key) {
        auto it = m_Obj.find(key);
        if (it == m_Obj.end()) return nullptr;
        // Marked before the null test, so a known key set to null counts as read and keeps its
        // default instead of failing in done().
        m_Taken[key] = true;
        return it->is_null() ? nullptr : &*it;
    }
    float number(const char* key, const json& v) const {
        if (!v.is_number()) fail(key, "expected a number");
        double d = v.get<double>();
        // The limit is float's, not double's: 1e39 is a finite double but does not fit the float
        // returned below.
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) fail(key, "expected a finite number");
        return float(d);
    }

    // The name and the object are held by reference, so both must outlive the reader.
    const std::string& m_Pack;
    std::string m_Where;
    const json& m_Obj;
    std::map<std::string, bool> m_Taken;
};

EffectPack::Attribute ReadAttribute(FieldReader& r) {
    EffectPack::Attribute a;
    r.text("EffectName", a.EffectName);
    r.text("BoneName", a.BoneName);
    r.text("EffectPath", a.EffectPath);
    r.text("Anchor", a.Anchor);
    r.seconds("DelayTime", a.DelayTime);
    r.flag("IsAttach", a.IsAttach);
    r.flag("IsFixedTranslate", a.IsFixedTranslate);
    r.flag("IsFixedRotation", a.IsFixedRotation);
    r.flag("IsFixedScale", a.IsFixedScale);
    r.vec3("Offset", a.Offset);
    r.flag("IsLineEffect", a.IsLineEffect);
    r.flag("IsBerzierLine", a.IsBerzierLine);
    return a;
}

EffectPack::AudioAttr ReadAudioAttr(FieldReader& r) {
    EffectPack::AudioAttr a;
    r.text("AudioName", a.AudioName);
    r.text("AudioType", a.AudioType);
    r.text("AudioPath", a.AudioPath);
    r.seconds("DelayTime", a.DelayTime);
    r.integer("MaxNum", a.MaxNum, 0);
    r.real("Volume", a.Volume);
    // The one required field among the records; the test catches a missing name and an empty one
    // alike.
    if (a.AudioName.empty()) r.fail("AudioName", "a sound needs its base name");
    return a;
}

EffectPack::TweenAttr ReadTweenAttr(FieldReader& r) {
    EffectPack::TweenAttr t;
    r.text("TweenName", t.TweenName);
    // Starts from the default's number, so a pack without TweenType goes through the same lookup
    // as one that gives it.
    int32_t type = int32_t(t.TweenType);
    r.integer("TweenType", type);
    auto known = EffectTweenTypeOf(type);
    if (!known) r.fail("TweenType", std::to_string(type) + " is not one of " + std::string(EffectTweenTypeList()));
    t.TweenType = *known;
    r.integer("EaseType", t.EaseType, 0, 37);
    r.vec3("To", t.To);
    r.vec3("FromPos", t.FromPos);
    r.seconds("Duration", t.Duration);
    r.seconds("DelayTime", t.DelayTime);
    r.integer("Loop", t.Loop);
    r.integer("LoopType", t.LoopType, 0, 2);
    r.flag("isNeedFrom", t.isNeedFrom);
    return t;
}

}  // namespace

std::shared_ptr<EffectPack> EffectPack::FromJson(const std::string& name, const json& doc) {
    auto pack = std::make_shared<EffectPack>(name);
    FieldReader r(name, "", doc);
    r.seconds("LifeTime", pack->LifeTime);
    r.flag("IsLoop", pack->IsLoop);
    r.flag("IsFadeOut", pack->IsFadeOut);
    r.flag("IsPlaySync", pack->IsPlaySync);
    r.seconds("ReleaseTime", pack->ReleaseTime);
    r.list<Attribute>("Attributes", pack->Attributes, ReadAttribute);
    r.list<AudioAttr>("AudioAttrs", pack->AudioAttrs, ReadAudioAttr);
    r.list<TweenAttr>("TweenAttrs", pack->TweenAttrs, ReadTweenAttr);
    // A top-level "type" key is let through unread; any other key not read above is an error.
    r.done({"type"});
    return pack;
}

std::shared_ptr<EffectPack> EffectPack::FromJsonText(const std::string& name, std::string_view text) {
    // The last argument turns nlohmann's exceptions off, so bad text comes back as a discarded
    // value and can be reported as an EffectPackError with the pack's name.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) throw EffectPackError("effect pack '" + name + "': not valid JSON");
    return FromJson(name, doc);
}

std::shared_ptr<EffectPack> EffectPack::FromAsset(const Object& asset) {
    auto* json = dynamic_cast<const EffectPackAsset*>(&asset);
    if (!json) throw EffectPackError("'" + asset.name() + "' is a " + std::string(asset.typeName()) + ", not an effect pack");
    return FromJson(asset.name(), json->json());
}

void EffectPack::SortByDelayTime() {
    // Stable, so attributes with equal delays keep their authored order. An EffectList matches its
    // effects to attributes by position, so sort before a play begins.
    std::stable_sort(Attributes.begin(), Attributes.end(),
                     [](const Attribute& a, const Attribute& b) { return a.DelayTime < b.DelayTime; });
}

std::string EffectPack::GetBoneName(int index) const {
    // A negative index gives an empty string too.
    if (index < 0 || size_t(index) >= Attributes.size()) return {};
    return Attributes[size_t(index)].BoneName;
}

}  // namespace bv::fw
