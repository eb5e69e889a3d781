/*
 * Turns tween pack JSON into a checked TweenPack and back. FromJson checks the top level, then
 * gives each list entry to ReadAttribute together with a Reader that knows the entry's path, so a
 * failed check can say where it happened. The first error throws and the partly filled pack is
 * dropped; callers get either a whole pack or an exception.
 */
#include "framework/tween/TweenPack.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/tweening/Ease.h"

namespace bv::fw {

// The position in the table is the id stored in packs, so new names belong at the end, and the
// upper bound here and in ReadAttribute must follow. An id outside 0 to 12 gives an empty view
// instead of reading past the array.
std::string_view TweenTypeName(int type) {
    static constexpr std::string_view names[] = {"None",    "Position",      "Rotation",      "BlendableScale", "Color",
                                                 "Fade",    "UIPosition",    "UIColor",       "UIFade",         "LocalPosition",
                                                 "LocalRotation", "LocalScale", "UIText"};
    return type >= 0 && type <= 12 ? names[type] : std::string_view{};
}

namespace {

class Reader {
public:
    // Holds the source by reference, so that string must outlive the reader; the path is owned.
    Reader(const std::string& source, std::string path) : m_Source(source), m_Path(std::move(path)) {}

    [[noreturn]] void fail(const std::string& field, const std::string& reason) const {
        // An empty field names the entry itself: source p and path Attributes[2] give "p:
        // Attributes[2]: ...", and field Duration gives "p: Attributes[2].Duration: ...".
        throw TweenPackError(m_Source + ": " + m_Path + (field.empty() ? "" : "." + field) + ": " + reason);
    }
    float number(const nlohmann::json& v, const std::string& field) const {
        if (!v.is_number()) fail(field, "expected a number");
        double d = v.get<double>();
        // Checked as a double before narrowing: 1e39 is finite here but exceeds the float range of
        // about 3.4e38.
        if (!std::isfinite(d) || std::fabs(d) > 3.0e38) fail(field, "not a finite number");
        return static_cast<float>(d);
    }
    int32_t integer(const nlohmann::json& v, const std::string& field) const {
        // A value written as 2.0 is a floating number to the JSON library and is refused; 2
        // passes.
        if (!v.is_number_integer()) fail(field, "expected a whole number");
        auto n = v.get<int64_t>();
        // Read as 64 bits first so that a value such as 3000000000 is refused rather than cut down
        // to 32 bits.
        if (n < INT32_MIN || n > INT32_MAX) fail(field, "out of range");
        return static_cast<int32_t>(n);
    }
    std::vector<float> numbers(const nlohmann::json& v, const std::string& field, size_t lo, size_t hi) const {
        if (!v.is_array() || v.size() < lo || v.size() > hi)
            fail(field, "expected an array of " + std::to_string(lo) + (lo == hi ? "" : " to " + std::to_string(hi)) + " numbers");
        std::vector<float> out;
        for (const auto& x : v) out.push_back(number(x, field));
        return out;
    }
    Vector3 vector3(const nlohmann::json& v, const std::string& field) const {
        auto n = numbers(v, field, 3, 3);
        return {n[0], n[1], n[2]};
    }
    Color color(const nlohmann::json& v, const std::string& field) const {
        auto n = numbers(v, field, 3, 4);
        // Three numbers mean an opaque colour: [1, 0.5, 0] gets alpha 1.
        return {n[0], n[1], n[2], n.size() == 4 ? n[3] : 1.0f};
    }
    // An id, or its name ("OutBack", "Yoyo", "UIFade").
    template <class NameOf>
    int32_t enumeration(const nlohmann::json& v, const std::string& field, int lo, int hi, NameOf nameOf,
                        const char* what) const {
        if (v.is_string()) {
            // Names are compared exactly, including case, over the same ids a number may use;
            // "UIFade" as a tween type gives 8.
            for (int i = lo; i <= hi; ++i)
                if (nameOf(i) == v.get<std::string>()) return i;
            fail(field, "unknown " + std::string(what) + " '" + v.get<std::string>() + "'");
        }
        int32_t n = integer(v, field);
        if (n < lo || n > hi) fail(field, "unknown " + std::string(what) + " " + std::to_string(n));
        return n;
    }

private:
    const std::string& m_Source;
    std::string m_Path;
};

// Fields that are absent keep the defaults of Attribute; an unknown key is an error, so a misspelt
// one cannot silently leave a default in place.
TweenPack::Attribute ReadAttribute(const nlohmann::json& j, const Reader& r) {
    if (!j.is_object()) r.fail("", "expected an object");
    TweenPack::Attribute a;
    for (const auto& [key, v] : j.items()) {
        if (key == "TweenName") {
            if (!v.is_string() || v.get<std::string>().empty()) r.fail(key, "expected a non-empty name");
            a.TweenName = v.get<std::string>();
        } else if (key == "TweenType") {
            a.TweenType = r.enumeration(v, key, 0, 12, [](int i) { return TweenTypeName(i); }, "tween type");
        } else if (key == "EaseType") {
            a.EaseType = r.enumeration(v, key, 0, 37, [](int i) { return EaseName(i); }, "ease id");
        } else if (key == "To") {
            a.To = r.vector3(v, key);
        } else if (key == "Color") {
            a.Color_ = r.color(v, key);
        } else if (key == "Fade") {
            a.Fade = r.number(v, key);
        } else if (key == "ToText") {
            if (!v.is_string()) r.fail(key, "expected a string");
            a.ToText = v.get<std::string>();
        } else if (key == "FromPos") {
            a.FromPos = r.vector3(v, key);
        } else if (key == "FromColor") {
            a.FromColor = r.color(v, key);
        } else if (key == "FromFade") {
            a.FromFade = r.number(v, key);
        } else if (key == "Duration") {
            a.Duration = r.number(v, key);
            if (a.Duration < 0) r.fail(key, "a duration cannot be negative");
        } else if (key == "DelayTime") {
            a.DelayTime = r.number(v, key);
            if (a.DelayTime < 0) r.fail(key, "a delay cannot be negative");
        } else if (key == "Loop") {
            a.Loop = r.integer(v, key);
            if (a.Loop < -1) r.fail(key, "loops are -1 (endless) or more");
        } else if (key == "LoopType") {
            a.LoopType = r.enumeration(v, key, 0, 2, [](int i) { return LoopTypeName(i); }, "loop type");
        } else if (key == "isNeedFrom") {
            if (!v.is_boolean()) r.fail(key, "expected true or false");
            a.isNeedFrom = v.get<bool>();
        } else {
            r.fail(key, "unknown field");
        }
    }
    // The one required field. An empty string was refused in the loop, so an empty name here means
    // the key was absent.
    if (a.TweenName.empty()) r.fail("TweenName", "missing");
    return a;
}

nlohmann::json Numbers(std::initializer_list<float> v) { return nlohmann::json(std::vector<float>(v)); }

}  // namespace

void TweenPack::SortByDelayTime() {
    std::sort(Attributes.begin(), Attributes.end(), [](const Attribute& a, const Attribute& b) { return a.DelayTime < b.DelayTime; });
}

std::shared_ptr<TweenPack> TweenPack::FromJson(const nlohmann::json& doc, const std::string& source) {
    Reader top(source, "$");
    if (!doc.is_object()) top.fail("", "expected a JSON object");
    for (const auto& [key, v] : doc.items())
        if (key != "type" && key != "Attributes") top.fail(key, "unknown field");
    if (doc.contains("type") && doc["type"] != "TweenPack") top.fail("type", "expected \"TweenPack\"");
    auto pack = std::make_shared<TweenPack>(source);
    // A pack without a list is valid and empty. The test also protects the next line, because
    // operator[] on a const document needs the key to exist.
    if (!doc.contains("Attributes")) return pack;
    const auto& list = doc["Attributes"];
    if (!list.is_array()) top.fail("Attributes", "expected an array");
    std::set<std::string> names;
    for (size_t i = 0; i < list.size(); ++i) {
        Reader r(source, "Attributes[" + std::to_string(i) + "]");
        pack->Attributes.push_back(ReadAttribute(list[i], r));
        // The player keys clips by name: a second clip of one name could never play.
        if (!names.insert(pack->Attributes.back().TweenName).second)
            r.fail("TweenName", "duplicate clip name '" + pack->Attributes.back().TweenName + "'");
    }
    return pack;
}

// Writes every field, defaults included, with types, eases and loop types as ids and colours with
// all four numbers, so the result does not depend on the names or defaults used when reading.
nlohmann::json TweenPack::ToJson() const {
    nlohmann::json list = nlohmann::json::array();
    for (const Attribute& a : Attributes) {
        list.push_back({{"TweenName", a.TweenName},
                        {"TweenType", a.TweenType},
                        {"EaseType", a.EaseType},
                        {"To", Numbers({a.To.x, a.To.y, a.To.z})},
                        {"Color", Numbers({a.Color_.r, a.Color_.g, a.Color_.b, a.Color_.a})},
                        {"Fade", a.Fade},
                        {"ToText", a.ToText},
                        {"FromPos", Numbers({a.FromPos.x, a.FromPos.y, a.FromPos.z})},
                        {"FromColor", Numbers({a.FromColor.r, a.FromColor.g, a.FromColor.b, a.FromColor.a})},
                        {"FromFade", a.FromFade},
                        {"Duration", a.Duration},
                        {"DelayTime", a.DelayTime},
                        {"Loop", a.Loop},
                        {"LoopType", a.LoopType},
                        {"isNeedFrom", a.isNeedFrom}});
    }
    // The JSON library reads a braced list of name and value pairs as an object, which gives the
    // two keys FromJson accepts.
    return {{"type", "TweenPack"}, {"Attributes", list}};
}

}  // namespace bv::fw
