/*
 * Answers scripts' keyed lookups from the four tables filled on the template. All getters go
 * through Lookup, and differ only in the table, the fallback and whether a miss is logged.
 */
#include "framework/ui/UIConfigure.h"

#include "framework/core/Debugger.h"

namespace bv::fw {

namespace {

// A null what marks a caller that supplied its own default and silences the log. V comes from the
// fallback, not from the map, and find() never inserts the missing key.
template <class M, class V>
V Lookup(const M& map, const std::string& key, V fallback, const char* what) {
    auto it = map.find(key);
    if (it != map.end()) return it->second;
    if (what) Debugger::LogError(std::string("Can not find ") + what + " of key: " + key);
    return fallback;
}

}  // namespace

Color UIConfigure::GetColor(const std::string& key) const { return Lookup(Colors, key, Color{0, 0, 0, 0}, "color"); }
Color UIConfigure::GetColor(const std::string& key, Color d) const { return Lookup(Colors, key, d, nullptr); }

std::shared_ptr<Sprite> UIConfigure::GetSprite(const std::string& key) const {
    return Lookup(Sprites, key, std::shared_ptr<Sprite>{}, "sprite");
}
std::shared_ptr<Sprite> UIConfigure::GetSprite(const std::string& key, std::shared_ptr<Sprite> d) const {
    return Lookup(Sprites, key, std::move(d), nullptr);
}

int UIConfigure::GetInt(const std::string& key) const {
    return Lookup(IntegerParameters, key, 0, "integer parameter");
}
int UIConfigure::GetInt(const std::string& key, int d) const { return Lookup(IntegerParameters, key, d, nullptr); }

// The stored string is wrapped in an optional, so an empty font name remains distinct from a
// missing key.
std::optional<std::string> UIConfigure::GetFont(const std::string& key) const {
    return Lookup(Fonts, key, std::optional<std::string>{}, "Font");
}
std::optional<std::string> UIConfigure::GetFont(const std::string& key, std::optional<std::string> d) const {
    return Lookup(Fonts, key, std::move(d), nullptr);
}

}  // namespace bv::fw
