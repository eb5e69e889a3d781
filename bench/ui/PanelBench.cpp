// Opening and closing one panel on top of many open ones. Ours: UIManager.OpenPanel until the
// new panel's script heard "OpenView", then ClosePanel until the queue is empty and the object is
// back in its pool. The baseline does the same work by hand in the same run: the same pool round
// trip, the same Panel steps and script calls, the same hide and reopen of the panel below and
// the canvas orders set directly, without the manager's re-sort and one-request-a-frame queue.
// Two stacks: "stacked" (normal panels, only the top one visible) and "overlaid" (one normal
// panel under over panels, all visible: every re-sort walks each of them, a frame apiece).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/ui/PanelBench.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/PackageWriter.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiComponentTypes.h"
#include "framework/core/App.h"
#include "framework/core/AppConst.h"
#include "framework/resources/CipherKeys.h"
#include "framework/resources/ObjectPoolManager.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scripting/LuaManager.h"
#include "framework/ui/Panel.h"
#include "framework/ui/PanelComponentTypes.h"
#include "framework/ui/UIManager.h"

namespace bv::bench {
namespace {

using fw::App;
using fw::UILayerType;

// Script objects that count their opens; every panel class is the same recorder.
const char* kViews = R"lua(
opened = 0
local View = { OpenView = function() opened = opened + 1 end }
View.__index = function(self, name) return View[name] or function() end end
local objects, nextHandle = {}, 0
function InitializeClassHandle(className)
    nextHandle = nextHandle + 1
    objects[nextHandle] = setmetatable({}, View)
    return nextHandle
end
function CallHandleFunction(handle, name, ...)
    local obj = objects[handle]
    return obj[name](obj, ...)
end
setmetatable(package.preload, { __index = function(t, path)
    if path:sub(1, 11) == "Game/Bench/" then return function() return true end end
end })
)lua";

// The panel that is opened and closed in the measured loop; P0 and up form the stack under it.
const std::string kCycle = "Cycle";

std::string PanelName(int i) { return "P" + std::to_string(i); }
// Path under which a panel's template is requested from the pool. The last part must equal the
// template name given in WritePackages: Cycle ends in "/Bench/Cycle.prefab".
std::string ResourceOf(const std::string& name) { return fw::AppConst::UIBaseDir + "/Bench/" + name + ".prefab"; }

// An engine with the resource manager, the Lua host, the pools and the UI manager; panel
// templates P0..Pn-1 and Cycle in one real package.
struct PanelWorld {
    // The order matters: the packages are on disk before the engine is pointed at them, the
    // resource manager is ready before the managers that follow, and the view script is loaded
    // before a panel can open.
    explicit PanelWorld(int panels) {
        Log::SetConsoleEnabled(false);
        // The default registry is shared by the whole process while a PanelWorld is built for
        // every benchmark run, so the component types are registered just once.
        static const bool registered = [] {
            RegisterUiComponents(ComponentRegistry::Default());
            fw::RegisterPanelComponents(ComponentRegistry::Default());
            return true;
        }();
        (void)registered;
        // Successive worlds in one process use the same directory, so two must not exist at the
        // same time; the destructor deletes it.
        m_Dir = std::filesystem::temp_directory_path() / ("bv-bench-panels-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_Dir);
        WritePackages(panels);
        EngineOptions options;
        options.platform = "Linux";
        options.isMobilePlatform = false;
        options.streamingAssetsPath = m_Dir.string();
        engine = std::make_unique<Engine>(options);
        App::Reset();
        fw::AppConst::ResetToDefaults();
        fw::UIManager::ResetSettings();
        fw::SetCipherKeys({"bench panels pass phrase 0123456", "bench panels salt prefix 6543210"});
        GameObject::Create("Global");
        App::Instance().AddManager<fw::ResourceManager>("ResourceManager");
        bool ready = false;
        App::resourceManager()->Init("StreamingAssets", [&] { ready = true; });
        // Init reports through a callback, so the engine is run until that arrives, within the
        // limit passed here. The callback writes to a local variable, which is why the wait
        // belongs in this constructor.
        engine->runUntil([&] { return ready; }, 1000);
        App::Instance().AddManager<fw::LuaManager>("LuaManager");
        App::luaManager()->lua()->doString(kViews, "=views");
        GameObject* ui = GameObject::Create("UI");
        GameObject::Create("Camera", ui->transform())->AddComponent<Camera>();
        App::Instance().AddManager<fw::ObjectPoolManager>("ObjectPoolManager");
        App::Instance().AddManager<fw::UIManager>("UIManager");
        pools = App::objectPoolManager();
        ui_ = App::uiManager();
    }
    // Takes things down from the top: the Global object goes while the engine still exists, then
    // the App state, then the engine, and last the files it was reading.
    ~PanelWorld() {
        if (GameObject* global = GameObject::Find("Global")) Object::DestroyImmediate(global);
        App::Reset();
        engine.reset();
        fw::ClearCipherKeys();
        // With an error code remove_all reports a failure instead of throwing, which a destructor
        // must not do.
        std::error_code ignored;
        std::filesystem::remove_all(m_Dir, ignored);
    }

    void WritePackages(int panels) {
        std::vector<PackageSource> templates;
        // Runs one past the stack to add the extra panel: with panels = 2 it writes P0, P1 and
        // Cycle.
        for (int i = 0; i <= panels; ++i) {
            std::string name = i == panels ? kCycle : PanelName(i);
            nlohmann::json components = nlohmann::json::array(
                {{{"type", "Canvas"}}, {{"type", "Panel"}, {"moduleName", "Bench"}, {"viewName", name}}});
            nlohmann::json root = {{"name", name}, {"rect", {{"sizeDelta", {1080, 1920}}}}, {"components", components}};
            templates.push_back({name + ".prefab", "ObjectTemplate",
                                 nlohmann::json{{"type", "ObjectTemplate"}, {"root", root}}.dump()});
        }
        Write("resourcesdynamic_uires_bench.unity3d", BuildPackage(templates));
        // json::array settles that this is a list although it has a single entry. The name in it
        // must be the file name written just above.
        nlohmann::json bundles = nlohmann::json::array(
            {{{"name", "resourcesdynamic_uires_bench.unity3d"}, {"dependencies", nlohmann::json::array()}}});
        // The manifest is stored under the same name that the constructor passes to Init.
        Write("StreamingAssets", BuildPackage({{"AssetBundleManifest", "AssetBundleManifest",
                                                nlohmann::json{{"bundles", bundles}}.dump()}}));
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(m_Dir / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // The count goes up by one for each OpenView call a script object receives; other calls reach
    // an empty function. It does not go down on closing, so callers compare it with an earlier
    // reading.
    int Opened() {
        lua_State* L = App::luaManager()->lua()->L();
        lua_getglobal(L, "opened");
        int n = int(lua_tointeger(L, -1));
        lua_pop(L, 1);
        return n;
    }
    // Steps frames until done() holds; the number of frames it took.
    template <class F>
    int StepUntil(F&& done) {
        // done() is tested before the first step, so a condition that already holds costs 0
        // frames. The limit of 100,000 ends a wait that would not finish, and the caller then gets
        // 100000 back.
        int frames = 0;
        while (!done() && frames < 100000) {
            engine->step();
            ++frames;
        }
        return frames;
    }
    // True when no instance of the resource is in use. A resource the pool has no list for counts
    // as pooled too.
    bool Pooled(const std::string& resource) const {
        const auto* list = pools->Instances(resource);
        if (!list) return true;
        for (const auto& r : *list)
            if (r.state != fw::PoolInstanceStateType::Sleep) return false;
        return true;
    }

    std::filesystem::path m_Dir;
    std::unique_ptr<Engine> engine;
    // Borrowed from App, not owned, and valid as long as the managers are.
    fw::ObjectPoolManager* pools = nullptr;
    fw::UIManager* ui_ = nullptr;
};

// The second benchmark argument selects the kind of stack: 0 is stacked, 1 is overlaid.
bool Overlaid(const benchmark::State& state) { return state.range(1) != 0; }
// Panel i's layer: stacked, all normal; overlaid, P0 normal and the rest over it.
UILayerType LayerOf(bool overlaid, int i) {
    return overlaid && i > 0 ? UILayerType::OverLayer : UILayerType::NormalLayer;
}

void Report(benchmark::State& state, double frames, double cycles) {
    // Average over the cycles: 30 frames counted in 10 cycles give 3. Frames spent on closing are
    // not part of it.
    state.counters["frames_to_open"] = frames / cycles;
    state.SetLabel(Overlaid(state) ? "overlaid" : "stacked");
}

void Ours_PanelCycle(benchmark::State& state) {
    const int panels = int(state.range(0));
    const bool overlaid = Overlaid(state);
    PanelWorld world(panels);
    fw::UIManager& ui = *world.ui_;
    for (int i = 0; i < panels; ++i) {
        ui.RegisterPanel("Bench", PanelName(i), LayerOf(overlaid, i), false);
        ui.OpenPanel(PanelName(i));
    }
    ui.RegisterPanel("Bench", kCycle, overlaid ? UILayerType::OverLayer : UILayerType::NormalLayer, false);
    // Waits until the whole stack is up. The counter starts at 0 in a new world, so it equals the
    // number of panels once each script has heard OpenView.
    world.StepUntil([&] { return ui.pendingOpenRequests() == 0 && world.Opened() == panels; });
    const std::string resource = ResourceOf(kCycle);
    double frames = 0, cycles = 0;
    for (auto _ : state) {
        // Read before the request, so that any change afterwards shows that the new panel has
        // opened.
        int before = world.Opened();
        ui.OpenPanel(kCycle);
        frames += world.StepUntil([&] { return world.Opened() != before; });
        ui.ClosePanel(kCycle, false);
        // This wait is inside the measured time. It also makes the next cycle start with an empty
        // queue and the object asleep in the pool, instead of overlapping with this close.
        world.StepUntil([&] { return ui.pendingOpenRequests() == 0 && world.Pooled(resource); });
        ++cycles;
    }
    Report(state, frames, cycles);
}

// One panel by hand: its object from the pool, sorted, initialised and opened.
struct HandPanel {
    GameObject* object = nullptr;
    fw::Panel* panel = nullptr;
};

// Adds the frames it waited to *frames, or drops the figure when the pointer is null, as it is
// while the stack is being built.
HandPanel OpenByHand(PanelWorld& world, const std::string& name, int order, double* frames) {
    HandPanel p;
    // The callback writes to this flag and to p by reference, so the function has to wait for it
    // before it returns.
    bool arrived = false;
    world.pools->Instantiate(ResourceOf(name), [&](GameObject* object) {
        arrived = true;
        p.object = object;
        // The object stays inactive while its order, camera, name and parent are set, and is
        // switched on after the wait below.
        object->SetActive(false);
        object->GetComponent<Canvas>()->setSortingOrder(order);
        object->GetComponent<Canvas>()->setWorldCamera(world.ui_->UICamera());
        object->setName(name);
        object->transform()->SetParent(world.ui_->UIRoot()->transform(), false);
    });
    int before = world.Opened();
    // Works whether the pool answers within Instantiate, which costs 0 frames, or some frames
    // later.
    double steps = world.StepUntil([&] { return arrived; });
    p.panel = p.object->GetComponent<fw::Panel>();
    p.object->SetActive(true);
    p.panel->InitView({});
    fw::ViewArgs args;
    // OpenView is given one default value here, while InitView above gets an empty list.
    args.values.emplace_back();
    p.panel->OpenView(args);
    steps += world.StepUntil([&] { return world.Opened() != before; });
    if (frames) *frames += steps;
    return p;
}

// The steps run in this order because Release hands the object back for reuse: the panel must have
// finished processing before that.
void CloseByHand(PanelWorld& world, const std::string& name, HandPanel& p) {
    p.panel->CloseView();
    p.panel->DestroyView();
    world.StepUntil([&] { return !p.panel->isProcessing(); });
    world.pools->Release(ResourceOf(name), p.object);
}

void Plain_PanelCycle(benchmark::State& state) {
    const int panels = int(state.range(0));
    const bool overlaid = Overlaid(state);
    PanelWorld world(panels);
    fw::UIManager& ui = *world.ui_;
    std::vector<HandPanel> open;
    for (int i = 0; i < panels; ++i) {
        ui.RegisterPanel("Bench", PanelName(i), LayerOf(overlaid, i), false);
        // Orders are 500 apart, starting at 500 for P0, so P2 gets 1500. No frame counter is
        // passed, since building the stack is not measured.
        open.push_back(OpenByHand(world, PanelName(i), 500 * (i + 1), nullptr));
        // Hides the panel below once the new one is open. After three panels P0 and P1 are closed
        // and P2 is the one left visible.
        if (!overlaid && i > 0) open[size_t(i - 1)].panel->CloseView();
    }
    ui.RegisterPanel("Bench", kCycle, UILayerType::NormalLayer, false);
    // The top of the stack, which is the one panel that has to be hidden and brought back in a
    // stacked cycle.
    fw::Panel* below = open.back().panel;
    double frames = 0, cycles = 0;
    for (auto _ : state) {
        // One slot above the stack: over 30 panels the order is 500 * 31 = 15500.
        HandPanel p = OpenByHand(world, kCycle, 500 * (panels + 1), &frames);
        if (!overlaid) below->CloseView();
        CloseByHand(world, kCycle, p);
        // Undoes the hide above, so the next cycle finds the stack as this one did.
        if (!overlaid) below->ReopenView();
        ++cycles;
    }
    Report(state, frames, cycles);
}

// Registers six combinations for each benchmark, with the panel count first and the kind of stack
// second; state.range(0) and Overlaid rely on that order.
void Stacks(benchmark::internal::Benchmark* b) {
    for (int overlaid : {0, 1})
        for (int n : {30, 10, 100}) b->Args({n, overlaid});
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(Ours_PanelCycle)->Apply(Stacks);
BENCHMARK(Plain_PanelCycle)->Apply(Stacks);

}  // namespace

// Builds the names the ratio reporter looks up. Sizes and kinds must match those in Stacks,
// because the reporter leaves out a pair when either name has no result.
std::vector<RatioPair> PanelCyclePairs() {
    std::vector<RatioPair> pairs;
    for (const char* overlaid : {"0", "1"})
        for (const char* n : {"30", "10", "100"}) {
            // Panel count and stack kind joined as the library names them: 30 and 0 give
            // "Ours_PanelCycle/30/0", labelled "open+close a panel over 30 stacked".
            std::string args = std::string(n) + "/" + overlaid;
            pairs.push_back({std::string("open+close a panel over ") + n + (*overlaid == '1' ? " overlaid" : " stacked"),
                             "Ours_PanelCycle/" + args, "Plain_PanelCycle/" + args});
        }
    return pairs;
}

}  // namespace bv::bench
