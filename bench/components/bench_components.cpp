// GetComponent by type name on 1k / 10k / 100k objects of four components each (Transform,
// MeshFilter, SpriteRenderer, MeshRenderer), beside the same work done the plain way in the same
// run: an exact name against a loop comparing type names, a base name ("Renderer") against a
// loop of dynamic_casts to the base, and a name no component has against the plain loop's miss.
// Pairs are Ours_<op> / Plain_<op>; ns/op is per lookup, so flat across sizes.
#include <benchmark/benchmark.h>

#include "bench/support/OursVsPlainReporter.h"

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/ComponentTypeNames.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"

namespace bv::bench {

namespace {

struct Fixture {
    std::unique_ptr<Engine> engine;
    std::vector<GameObject*> objects;

    Fixture() {
        Log::SetConsoleEnabled(false);
        engine = std::make_unique<Engine>();
        // The chain the Lua binder registers for these types.
        ComponentTypeNames::RegisterBase("MeshRenderer", "Renderer");
        ComponentTypeNames::RegisterBase("SpriteRenderer", "Renderer");
        ComponentTypeNames::RegisterBase("Renderer", "Behaviour");
        ComponentTypeNames::RegisterBase("Behaviour", "Component");
        ComponentTypeNames::RegisterBase("MeshFilter", "Component");
        ComponentTypeNames::RegisterBase("Transform", "Component");
    }
    void resize(size_t n) {
        while (objects.size() < n) {
            GameObject* o = GameObject::Create("o");
            o->AddComponent<MeshFilter>();
            o->AddComponent<SpriteRenderer>()->setEnabled(false);
            o->AddComponent<MeshRenderer>();
            objects.push_back(o);
        }
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

Component* PlainByName(const GameObject& o, std::string_view name) {
    for (auto& c : o.components())
        if (c->typeName() == name) return c.get();
    return nullptr;
}

template <class Lookup>
void Run(benchmark::State& st, Lookup lookup) {
    auto& f = fixture();
    size_t n = size_t(st.range(0));
    f.resize(n);
    for (auto _ : st)
        for (size_t i = 0; i < n; ++i) benchmark::DoNotOptimize(lookup(*f.objects[i]));
    st.counters["ns/op"] = benchmark::Counter(double(st.iterations()) * double(n),
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Ours_Exact(benchmark::State& st) { Run(st, [](GameObject& o) { return o.GetComponentByTypeName("MeshRenderer"); }); }
void Plain_Exact(benchmark::State& st) { Run(st, [](GameObject& o) { return PlainByName(o, "MeshRenderer"); }); }
void Ours_Base(benchmark::State& st) { Run(st, [](GameObject& o) { return o.GetComponentByTypeName("Renderer"); }); }
void Plain_Base(benchmark::State& st) {
    Run(st, [](GameObject& o) -> Component* {
        for (auto& c : o.components())
            if (auto* r = dynamic_cast<Renderer*>(c.get())) return r;
        return nullptr;
    });
}
void Ours_Miss(benchmark::State& st) { Run(st, [](GameObject& o) { return o.GetComponentByTypeName("Camera"); }); }
void Plain_Miss(benchmark::State& st) { Run(st, [](GameObject& o) { return PlainByName(o, "Camera"); }); }

}  // namespace

BENCHMARK(Ours_Exact)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(Plain_Exact)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(Ours_Base)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(Plain_Base)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(Ours_Miss)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(Plain_Miss)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace bv::bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bv::bench::OursVsPlainReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
