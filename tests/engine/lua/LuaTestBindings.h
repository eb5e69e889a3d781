#pragma once
// Classes bound only for the tests: a creature hierarchy with overloads, properties, an enum,
// statics, a throwing method and a stored delegate; an operation the test completes by hand.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/lua/LuaDelegate.h"
#include "engine/lua/LuaStack.h"

namespace bv {
class LuaBindingSet;
}

namespace bv::test {

enum class CreatureKind { Walker = 0, Flyer = 1, Swimmer = 2 };

class Creature : public Object {
public:
    explicit Creature(std::string name) : Object(std::move(name)) {}
    std::string_view typeName() const override { return "Creature"; }

    int hp = 10;
    CreatureKind kind = CreatureKind::Walker;
    Vector2 position;
    std::string lastMove;

    float speed() const { return m_Speed; }
    // The rule lives here, so C++ callers get the same answer as scripts.
    void setSpeed(float s);

    void Move(float dx, float dy);
    void MoveTo(Vector2 p);
    void MoveDirection(const std::string& direction);
    virtual std::string Say(const std::string& words) const { return name() + ": " + words; }
    void Fail() const;

private:
    float m_Speed = 1.0f;
};

class Dragon : public Creature {
public:
    using Creature::Creature;
    std::string_view typeName() const override { return "Dragon"; }
    std::string Say(const std::string& words) const override { return name() + " roars: " + words; }
    std::string Breathe() const { return "fire"; }
};

// Value classes without properties (their instances index a plain method table).
struct Greeter {
    int greeted = 0;
    std::string Hello(const std::string& who) {
        ++greeted;
        return "hello " + who;
    }
    virtual ~Greeter() = default;
};
struct LoudGreeter : Greeter {
    std::string Shout(const std::string& s) const;
};

// Objects made by scripts (Creature.Spawn); the tests clear it.
std::vector<std::unique_ptr<Creature>>& SpawnedCreatures();

// A stored script callback, fired from C++.
LuaDelegate<int(int, std::string)>& CreatureCallback();

class TestOperation : public AsyncOperation {
public:
    void finish() { complete(); }
};

const LuaBindingSet& TestLuaBindings();

}  // namespace bv::test

template <>
struct bv::LuaEnumTraits<bv::test::CreatureKind> {
    static constexpr const char* name = "CreatureKind";
    static constexpr std::pair<const char*, bv::test::CreatureKind> values[] = {
        {"Walker", bv::test::CreatureKind::Walker},
        {"Flyer", bv::test::CreatureKind::Flyer},
        {"Swimmer", bv::test::CreatureKind::Swimmer},
    };
};
