/*
 * Turns JSON into checked animation clips and evaluates their curves. FromBytes parses the text
 * and passes the document to FromJson, which reads each field, hands curves to ReadCurve, and then
 * settles the length and sorts the events. Any problem throws through Fail, so a caller gets a
 * complete clip or none. Evaluate relies on what loading has established: at least one key per
 * curve, in time order, with finite numbers.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace bv {

namespace {

struct PropertyInfo {
    const char* name;
    AnimatedProperty property;
    int dims;
};

// Shared by the parser and ClipCurve::dims, so a new property needs its row here. The last column
// counts the numbers in a key; sprites have 0 because their keys hold a path instead.
constexpr PropertyInfo kProperties[] = {
    {"localPosition", AnimatedProperty::LocalPosition, 3}, {"localEulerAngles", AnimatedProperty::LocalEulerAngles, 3},
    {"localScale", AnimatedProperty::LocalScale, 3},       {"color", AnimatedProperty::Color, 4},
    {"sprite", AnimatedProperty::Sprite, 0},               {"active", AnimatedProperty::Active, 1},
};

// Being noreturn, it lets the readers carry on after a check as if the value were good.
[[noreturn]] void Fail(const std::string& name, const std::string& path, const std::string& reason) {
    throw AnimationClipError(name + ": " + path + ": " + reason);
}

float Number(const nlohmann::json& v, const std::string& name, const std::string& path) {
    if (!v.is_number()) Fail(name, path, "expected a number");
    double d = v.get<double>();
    // The bound is checked on the double, before narrowing: a value such as 1e300 is finite there
    // but does not fit a float. Stopping at 1e30 also leaves room for the arithmetic between keys.
    if (!std::isfinite(d) || std::fabs(d) > 1e30) Fail(name, path, "not a finite number");
    return static_cast<float>(d);
}

WrapMode ReadWrap(const nlohmann::json& v, const std::string& name, const std::string& path) {
    if (v.is_string()) {
        for (WrapMode m : {WrapMode::Default, WrapMode::Once, WrapMode::Loop, WrapMode::PingPong, WrapMode::ClampForever})
            if (WrapModeName(m) == v.get<std::string>()) return m;
        // Clamp shares its value with Once, whose name is the one WrapModeName returns, so the
        // loop above cannot match this spelling.
        if (v.get<std::string>() == "Clamp") return WrapMode::Clamp;
        Fail(name, path, "unknown wrap mode '" + v.get<std::string>() + "'");
    }
    if (!v.is_number_integer() || !IsWrapMode(v.get<int>())) Fail(name, path, "wrap mode is 0, 1, 2, 4 or 8 (or its name)");
    return static_cast<WrapMode>(v.get<int>());
}

ClipCurve ReadCurve(const nlohmann::json& j, const std::string& name, const std::string& at) {
    if (!j.is_object()) Fail(name, at, "expected an object");
    ClipCurve c;
    // -1 means no property has been read yet; 0 cannot serve, as it is the valid count for
    // sprites.
    int dims = -1;
    for (const auto& [key, v] : j.items()) {
        if (key == "path") {
            if (!v.is_string()) Fail(name, at + ".path", "expected a child path");
            c.path = v.get<std::string>();
        } else if (key == "property") {
            if (!v.is_string()) Fail(name, at + ".property", "expected a property name");
            for (const PropertyInfo& p : kProperties)
                if (v.get<std::string>() == p.name) {
                    c.property = p.property;
                    dims = p.dims;
                }
            if (dims < 0) Fail(name, at + ".property", "unknown property '" + v.get<std::string>() +
                                                         "' (localPosition, localEulerAngles, localScale, color, sprite, active)");
        } else if (key == "stepped") {
            if (!v.is_boolean()) Fail(name, at + ".stepped", "expected true or false");
            c.stepped = v.get<bool>();
        } else if (key != "keys") {
            Fail(name, at + "." + key, "unknown field");
        }
    }
    if (dims < 0) Fail(name, at + ".property", "missing");
    if (!j.contains("keys") || !j["keys"].is_array() || j["keys"].empty()) Fail(name, at + ".keys", "expected a non-empty array of [time, value]");
    const auto& keys = j["keys"];
    for (size_t i = 0; i < keys.size(); ++i) {
        std::string kp = at + ".keys[" + std::to_string(i) + "]";
        const auto& k = keys[i];
        if (!k.is_array() || k.size() != 2) Fail(name, kp, "expected [time, value]");
        AnimationKey key;
        key.time = Number(k[0], name, kp + "[0]");
        if (key.time < 0) Fail(name, kp + "[0]", "a key time cannot be negative");
        // Equal times are allowed and make a jump: with two keys at 1.0, the curve arrives at the
        // first value and continues from the second.
        if (!c.keys.empty() && key.time < c.keys.back().time) Fail(name, kp + "[0]", "keys must be in time order");
        const auto& v = k[1];
        if (c.property == AnimatedProperty::Sprite) {
            if (!v.is_string() && !v.is_null()) Fail(name, kp + "[1]", "expected a sprite asset path or null");
            key.reference = v.is_string() ? v.get<std::string>() : "";
        } else if (c.property == AnimatedProperty::Active) {
            if (!v.is_boolean()) Fail(name, kp + "[1]", "expected true or false");
            key.value[0] = v.get<bool>() ? 1.0f : 0.0f;
        } else {
            size_t want = static_cast<size_t>(dims);
            // A colour may leave out alpha, which then becomes 1: [1, 0, 0] is read as opaque red.
            bool colour3 = c.property == AnimatedProperty::Color && v.is_array() && v.size() == 3;
            if (!v.is_array() || (v.size() != want && !colour3))
                Fail(name, kp + "[1]", "expected " + std::to_string(want) + " numbers");
            for (size_t d = 0; d < v.size(); ++d) key.value[d] = Number(v[d], name, kp + "[1]");
            if (colour3) key.value[3] = 1;
        }
        c.keys.push_back(key);
    }
    return c;
}

}  // namespace

bool IsWrapMode(int value) { return value == 0 || value == 1 || value == 2 || value == 4 || value == 8; }

// Clamp has no case of its own because it would duplicate the value of Once. A value outside the
// enum gives an empty name.
std::string_view WrapModeName(WrapMode mode) {
    switch (mode) {
        case WrapMode::Default: return "Default";
        case WrapMode::Once: return "Once";
        case WrapMode::Loop: return "Loop";
        case WrapMode::PingPong: return "PingPong";
        case WrapMode::ClampForever: return "ClampForever";
    }
    return {};
}

int ClipCurve::dims() const {
    for (const PropertyInfo& p : kProperties)
        if (p.property == property) return p.dims;
    return 0;
}

// Finds the first key later than t and blends from the one before it. With keys at 0, 1 and 3, t =
// 2 gives lo = 1 and hi = 2. The keys must not be empty, since keys[lo] is read in every case.
void ClipCurve::Evaluate(float t, float* out, size_t* keyIndex) const {
    const int n = dims();
    auto after = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const AnimationKey& k) { return v < k.time; });
    size_t hi = static_cast<size_t>(after - keys.begin());
    size_t lo = hi == 0 ? 0 : hi - 1;
    // Set before the early return, as sprite curves write no numbers and their caller needs this
    // index to find the path.
    if (keyIndex) *keyIndex = lo;
    const AnimationKey& a = keys[lo];
    bool discrete = stepped || property == AnimatedProperty::Sprite || property == AnimatedProperty::Active;
    // hi is 0 before the first key and keys.size() from the last one on; both hold the end value,
    // since there is no second key to blend with.
    if (hi == 0 || hi >= keys.size() || discrete) {
        for (int d = 0; d < n; ++d) out[d] = a.value[d];
        return;
    }
    const AnimationKey& b = keys[hi];
    float span = b.time - a.time;
    // Between keys at 1 and 3, t = 2 gives 0.5, so values 10 and 20 yield 15.
    float f = span > 0 ? (t - a.time) / span : 1.0f;
    // Only the property's own lanes are written; the caller must have initialised the rest of out.
    for (int d = 0; d < n; ++d) out[d] = a.value[d] + (b.value[d] - a.value[d]) * f;
}

std::shared_ptr<AnimationClip> AnimationClip::FromJson(const std::string& name, const nlohmann::json& doc) {
    if (!doc.is_object()) Fail(name, "$", "expected a JSON object");
    auto clip = std::make_shared<AnimationClip>(name);
    // Tells an explicit length of 0 from a missing one, which is worked out from the content
    // below.
    bool hasLength = false;
    for (const auto& [key, v] : doc.items()) {
        if (key == "type") {
            if (v != kType) Fail(name, "$.type", "expected \"AnimationClip\"");
        } else if (key == "length") {
            clip->length = Number(v, name, "$.length");
            if (clip->length < 0) Fail(name, "$.length", "a clip length cannot be negative");
            hasLength = true;
        } else if (key == "wrapMode") {
            clip->wrapMode = ReadWrap(v, name, "$.wrapMode");
        } else if (key == "curves") {
            if (!v.is_array()) Fail(name, "$.curves", "expected an array");
            for (size_t i = 0; i < v.size(); ++i) clip->curves.push_back(ReadCurve(v[i], name, "curves[" + std::to_string(i) + "]"));
        } else if (key == "events") {
            if (!v.is_array()) Fail(name, "$.events", "expected an array");
            for (size_t i = 0; i < v.size(); ++i) {
                std::string at = "events[" + std::to_string(i) + "]";
                const auto& e = v[i];
                if (!e.is_object() || !e.contains("time") || !e.contains("function") || !e["function"].is_string())
                    Fail(name, at, "expected {\"time\": seconds, \"function\": name[, \"string\": text]}");
                AnimationEvent ev;
                ev.time = Number(e["time"], name, at + ".time");
                if (ev.time < 0) Fail(name, at + ".time", "an event time cannot be negative");
                ev.functionName = e["function"].get<std::string>();
                if (e.contains("string")) {
                    if (!e["string"].is_string()) Fail(name, at + ".string", "expected a string");
                    ev.stringParameter = e["string"].get<std::string>();
                }
                clip->events.push_back(ev);
            }
        } else {
            Fail(name, "$." + key, "unknown field");
        }
    }
    float last = 0;
    // back() is the latest key because ReadCurve refuses empty and unordered lists.
    for (const auto& c : clip->curves) last = std::max(last, c.keys.back().time);
    for (const auto& e : clip->events) last = std::max(last, e.time);
    // Keys up to 1.5 and an event at 2 give a length of 2. An explicit 3 is accepted and holds the
    // last values for another second, while 1.8 is refused.
    if (!hasLength) clip->length = last;
    else if (last > clip->length) Fail(name, "$.length", "keys or events lie past the clip's length");
    // Events may be written in any order, but playback walks them by time. The stable sort keeps
    // events with equal times in document order.
    std::stable_sort(clip->events.begin(), clip->events.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    return clip;
}

std::shared_ptr<AnimationClip> AnimationClip::FromBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(bytes.begin(), bytes.end());
    } catch (const nlohmann::json::parse_error& e) {
        // Converts the library's parse error so that malformed text reaches the caller as the same
        // exception type as bad content. FromJson runs outside the try because its errors already
        // carry that type.
        throw AnimationClipError(name + ": not JSON: " + e.what());
    }
    return FromJson(name, doc);
}

}  // namespace bv
