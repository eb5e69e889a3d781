/*
 * Supplies the C++ behaviour the binder tests call from scripts, and the binding set that exposes
 * it. A script call passes through the set into a creature or greeter, and some methods throw on
 * purpose so that exceptions can be seen turning into Lua errors. Spawn stores each new creature
 * in a shared list and returns a bare pointer, so the list is the owner and not the script.
 * SetCallback fills a shared delegate that Fire then calls. List and delegate are statics, so what
 * one test leaves in them is there for the next.
 */
#include "tests/engine/lua/LuaTestBindings.h"

#include <cctype>
#include <stdexcept>

#include "engine/lua/LuaClass.h"

namespace bv::test {

void Creature::setSpeed(float s) {
    // The check comes before the write, so a refused value leaves the old speed in place; 0 is
    // allowed.
    if (s < 0) throw std::invalid_argument("speed must not be negative");
    m_Speed = s;
}

void Creature::Move(float dx, float dy) {
    position = position + Vector2(dx, dy);
    // Scripts see three overloads under the one name Move, so each records which of them ran.
    lastMove = "delta";
}

void Creature::MoveTo(Vector2 p) {
    position = p;
    lastMove = "point";
}

void Creature::MoveDirection(const std::string& direction) {
    if (direction == "up") position.y += 1;
    else if (direction == "down") position.y -= 1;
    else throw std::invalid_argument("unknown direction '" + direction + "'");
    lastMove = "direction";
}

std::string LoudGreeter::Shout(const std::string& s) const {
    std::string out = s;
    // toupper is undefined for negative values other than EOF, and char may be signed, hence the
    // step through unsigned char.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

void Creature::Fail() const { throw std::runtime_error("boom"); }

std::vector<std::unique_ptr<Creature>>& SpawnedCreatures() {
    // The list holds pointers, so when it grows the creatures stay where they are and the
    // addresses given to scripts remain valid.
    static std::vector<std::unique_ptr<Creature>> list;
    return list;
}

LuaDelegate<int(int, std::string)>& CreatureCallback() {
    static LuaDelegate<int(int, std::string)> d;
    return d;
}

const LuaBindingSet& TestLuaBindings() {
    // Built once, on the first call, and shared by reference afterwards.
    static const LuaBindingSet set = [] {
        LuaBindingSet s;
        s.addEnum<CreatureKind>("How a creature moves.");
        s.addClass<Creature>("Creature")
            .base<Object>()
            .field<&Creature::hp>("hp")
            .field<&Creature::kind>("kind")
            .field<&Creature::position>("position")
            .property<&Creature::lastMove>("lastMove")
            .property<&Creature::speed, &Creature::setSpeed>("speed")
            .method<&Creature::Move>("Move", {"dx", "dy"})
            .method<&Creature::MoveTo>("Move", {"point"})
            .method<&Creature::MoveDirection>("Move", {"direction"})
            .method<&Creature::Say>("Say", {"words"})
            .method<&Creature::Fail>("Fail")
            .method<[](Creature& c, int amount, std::optional<bool> lethal) {
                // An omitted lethal counts as false, and then hp may go below zero with the
                // creature alive: 10 less 15 gives -5.
                c.hp -= amount;
                if (lethal.value_or(false) && c.hp <= 0) Object::DestroyImmediate(&c);
                return c.hp;
            }>("Hurt", {"amount", "lethal"})
            .method<[](const Creature& c, CreatureKind k) { return c.kind == k; }>("IsKind", {"kind"})
            .method<[](const Creature&, Creature* other) { return other ? other->name() : std::string("nobody"); }>(
                "Greet", {"other"})
            .function<[](std::string name, std::optional<bool> dragon) -> Creature* {
                // An omitted dragon flag gives a plain creature.
                auto c = dragon.value_or(false) ? std::make_unique<Dragon>(name) : std::make_unique<Creature>(name);
                // Taken before the move into the list, which leaves c empty.
                Creature* raw = c.get();
                SpawnedCreatures().push_back(std::move(c));
                return raw;
            }>("Spawn", {"name", "dragon"})
            .function<[] { return static_cast<int>(SpawnedCreatures().size()); }>("Count")
            .function<[](LuaDelegate<int(int, std::string)> fn) { CreatureCallback() = std::move(fn); }>(
                "SetCallback", {"fn"})
            .function<[](int x, std::string s) { return CreatureCallback()(x, std::move(s)); }>("Fire", {"x", "s"})
            .function<[](const LuaBytes& b) { return static_cast<int>(b.data.size()); }>("ByteCount", {"bytes"})
            .function<[](int n) { return LuaBytes{std::string(static_cast<size_t>(n), '\0') + "end"}; }>("Zeros", {"n"})
            .value("MaxHp", 100);
        // New returns a greeter by value, so no list like the creatures' one is involved.
        s.addClass<Greeter>("Greeter")
            .function<[] { return Greeter(); }>("New")
            .method<&Greeter::Hello>("Hello", {"who"})
            .method<[](const Greeter& g) { return g.greeted; }>("Count")
            .staticProperty<[] { return std::string("hi"); }>("Salutation");
        // New is given again here, since the one of the base would build a plain Greeter.
        s.addClass<LoudGreeter>("LoudGreeter")
            .base<Greeter>()
            .function<[] { return LoudGreeter(); }>("New")
            .method<&LoudGreeter::Shout>("Shout", {"words"});
        s.addClass<Dragon>("Dragon").base<Creature>().method<&Dragon::Breathe>("Breathe");
        return s;
    }();
    return set;
}

}  // namespace bv::test
