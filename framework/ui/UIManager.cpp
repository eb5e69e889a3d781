/*
 * Takes panels from request to screen and back. OpenPanel adds an instance to a layer list,
 * SortPanelLayer recomputes all orders and splits the instances into show and hide, ShowPanel
 * queues them and asks the pool for missing objects, and the _DealOpenRequest task opens them from
 * the front of the queue. Closing removes the instance from its list, while OnReleasePanel returns
 * the object later. The flags on the shared instance connect these steps, because an object can
 * arrive after its panel was hidden or closed. BindUIControl has to run before panels are
 * registered, since it clears the registrations.
 */
#include "framework/ui/UIManager.h"

#include <algorithm>

#include "engine/core/EngineTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "framework/core/App.h"
#include "framework/core/AppConst.h"
#include "framework/core/Debugger.h"
#include "framework/resources/ObjectPoolManager.h"
#include "framework/ui/Panel.h"

namespace bv::fw {

UIManager* App::uiManager() { return Instance().GetManager<UIManager>("UIManager"); }

namespace {

int LevelIndex(UILayerLevel level) { return static_cast<int>(level); }

}  // namespace

void UIManager::ResetSettings() {
    UIPanelSpacing = 500;
    UIFloatSpacing = 50;
    UILayerLevelBaseSpacing = {0, 10000, 20000};
    DefaultScreenWidth = 1080;
    DefaultScreenHeight = 1920;
    ScreenFixedK = 1.0f;
}

template <class F>
void UIManager::ForEachInstance(F&& f) {
    // Copies: a step may close panels and change the lists.
    for (auto list : m_PanelLayerMap)
        for (auto& instance : list) f(instance);
}

void UIManager::OnManagerReady() {
    Manager::OnManagerReady();
    // The swap changes static values, so a second start in landscape mode needs ResetSettings
    // first, or the sizes would swap back to portrait.
    if (AppConst::LandScapeMode) std::swap(DefaultScreenWidth, DefaultScreenHeight);
    // The screen's height-to-width ratio relative to the reference one: 1080x2400 against
    // 1080x1920 gives 2.222 / 1.778 = 1.25.
    ScreenFixedK = (float(Screen::height()) / float(Screen::width())) / (float(DefaultScreenHeight) / float(DefaultScreenWidth));
    BindUIControl();
}

void UIManager::BindUIControl() {
    GameObject* root = GameObject::Find("UI");
    m_UIRoot = Handle<GameObject>(root);
    Camera* camera = nullptr;
    if (root)
        if (Transform* t = root->transform()->Find("Camera")) camera = t->gameObject()->GetComponent<Camera>();
    m_UICamera = Handle<Camera>(camera);
    if (camera) camera->setNearClipPlane(0.5f);
    ResetCameraSize();
    ReleaseAllPanel();
    if (ObjectPoolManager* pools = App::objectPoolManager()) pools->InitObjectPool();
}

// Screens taller than the reference keep the full reference width in view, others the full
// reference height. With 1080x1920 as reference, a 1080x2400 screen gives h = 2400 and size 12,
// while a 1080x1920 screen gives h = 1920 and size 9.6.
void UIManager::ResetCameraSize() {
    Camera* camera = m_UICamera.get();
    if (!camera) return;
    float aspect = float(Screen::height()) / float(Screen::width());
    float reference = float(DefaultScreenHeight) / float(DefaultScreenWidth);
    float h = aspect > reference ? aspect * float(DefaultScreenWidth) : float(DefaultScreenHeight);
    camera->setOrthographicSize(h * 0.5f / 100.0f);
}

// The queue is emptied first so that no open request outlives its panel's list. Release tasks
// started here may still be waiting when ResetLayer empties the lists; they go on because each
// holds its own instance pointer.
void UIManager::ReleaseAllPanel() {
    m_OpenRequest.clear();
    ForEachInstance([&](const PanelInstance& instance) { HidePanel(instance, true); });
    ResetLayer();
}

// This also forgets the registrations, so panels must be registered again before they can be
// opened. m_LayersMade becomes true here, and until then OpenPanel ignores registered panels
// without a message.
void UIManager::ResetLayer() {
    m_LayersUidMap = {1, 1, 1};
    for (auto& list : m_PanelLayerMap) list = {};
    m_LayersMade = true;
    m_PanelMap.clear();
}

// Registering a name again replaces its data, but instances already open keep the resource name
// and level they copied. The resource path is also the key under which the pool hands out and
// takes back the object.
void UIManager::RegisterPanel(const std::string& module, const std::string& name, UILayerType layerType, bool canRepeat) {
    std::string resource = AppConst::UIBaseDir + "/" + module + "/" + name + ".prefab";
    m_PanelMap.insert_or_assign(name, UIPanelData(name, resource, layerType, canRepeat));
    if (ObjectPoolManager* pools = App::objectPoolManager()) pools->RegisteObject(resource, resource, 0, 30, -1);
}

const UIPanelData* UIManager::GetPanelData(const std::string& name) const {
    auto it = m_PanelMap.find(name);
    return it == m_PanelMap.end() ? nullptr : &it->second;
}

void UIManager::OpenPanel(const std::string& name, LuaRef intent) {
    const UIPanelData* data = GetPanelData(name);
    if (!data) {
        Debugger::LogError("Panel:" + name + " Do not Exist!");
        return;
    }
    if (!m_LayersMade) return;
    auto& list = m_PanelLayerMap[size_t(data->layerType)];
    // The topmost instance of the name decides. If it is active, a repeatable panel gets a further
    // instance and others an error; if it is inactive, the lists are only sorted again, which
    // shows it unless it lies under the topmost normal panel.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        const PanelInstance& instance = *it;
        if (instance->name != name) continue;
        if (instance->active && data->canRepeat) break;
        if (instance->active) {
            Debugger::LogError("Panel:" + name +
                               " Already Opened. If You Want to Open Many, Please Set 'canRepeat' True in Register.");
            return;
        }
        SortPanelLayer();
        return;
    }
    auto instance = std::make_shared<UIPanelLayerData>();
    instance->name = name;
    instance->resourceName = data->m_ResourceName;
    instance->level = data->layerLevel;
    // uid counts per level, sets the sorting order and is renumbered on close. baseUid counts over
    // all panels and is never changed, so it keeps the order of opening.
    instance->uid = m_LayersUidMap[LevelIndex(data->layerLevel)]++;
    instance->baseUid = m_Uid++;
    instance->intent = std::move(intent);
    list.push_back(instance);
    SortPanelLayer();
}

// Each pass starts from the uids, so orders set by an earlier pass, such as those of floats, do
// not linger. A second panel on Level1 gets 10000 + 500 * 2 = 11000. Level0 has room for 20 uids:
// uid 21 would give 10500, the order of the first panel on Level1.
void UIManager::SortPanelLayer() {
    ForEachInstance([&](const PanelInstance& i) {
        i->zIndex = UILayerLevelBaseSpacing[LevelIndex(i->level)] + UIPanelSpacing * i->uid;
    });
    // Without a normal panel the threshold stays at -1, below every order, so nothing is hidden.
    int threshold = -1;
    PanelInstance top = GetTopPanel(UILayerType::NormalLayer);
    if (top) {
        PanelInstance over = GetTopPanel(UILayerType::OverLayer);
        // Normal and over panels share the uid counter of Level0, so the larger uid is the one in
        // front.
        PanelInstance owner = over && over->uid > top->uid ? over : top;
        threshold = top->zIndex;
        // Floats stack above their owner in the order of attachment: an owner at 1500 puts them at
        // 1550, 1600 and so on. Nine fit before the tenth would reach the next panel's order,
        // 2000.
        for (size_t j = 0; j < owner->topFloatLayer.size(); ++j)
            owner->topFloatLayer[j]->zIndex = owner->zIndex + int(j + 1) * UIFloatSpacing;
        if (owner == over) {
            // Over panels between the top normal panel and the front one stay visible too, so
            // their floats also have to follow them.
            for (auto& o : m_PanelLayerMap[size_t(UILayerType::OverLayer)]) {
                if (o->uid <= top->uid) continue;
                for (size_t j = 0; j < o->topFloatLayer.size(); ++j)
                    o->topFloatLayer[j]->zIndex = o->zIndex + int(j + 1) * UIFloatSpacing;
            }
        }
    }
    // Stopping the task loses no request: an entry leaves the queue only when it is finished or
    // dropped, so the new task starts again at the same front entry.
    if (m_OpenRequestDeal) {
        StopTask(m_OpenRequestDeal);
        m_OpenRequestDeal = {};
    }
    ForEachInstance([&](const PanelInstance& i) { UpdateSortShow(i); });
    std::vector<PanelInstance> hide, show;
    ForEachInstance([&](const PanelInstance& i) { (i->zIndex < threshold ? hide : show).push_back(i); });
    // The list is complete on each pass and therefore replaces one still waiting. It is applied
    // when the open queue runs empty, so a covered panel stays up until the panels above it have
    // opened. Whenever something is to be hidden, the top normal panel is in the show list, so the
    // queue gets an entry.
    m_HideRequestFinal = std::move(hide);
    for (auto& i : show) ShowPanel(i);
    if (!m_OpenRequest.empty() && !m_OpenRequestDeal) m_OpenRequestDeal = StartTask(this, _DealOpenRequest());
}

void UIManager::UpdateSortShow(const PanelInstance& instance) {
    Panel* panel = instance->panel.get();
    if (!panel) return;
    if (Canvas* canvas = instance->canvas.get()) canvas->setSortingOrder(instance->zIndex);
    panel->UpdateSortLayer();
}

// Runs for each visible instance on each sort, so an instance can be in the queue more than once.
// active is set before the object exists; doInstance prevents a second pool request while the
// first is pending.
void UIManager::ShowPanel(const PanelInstance& instance) {
    instance->active = true;
    if (!GetPanelData(instance->name)) Debugger::LogError("Panel:" + instance->name + " Do not Exist!");
    Debugger::LogDebug("ShowPanel=>" + instance->name + "|" + std::to_string(instance->zIndex));
    m_OpenRequest.push_back(instance);
    if (instance->gameObject.get() || instance->doInstance) return;
    instance->doInstance = true;
    ObjectPoolManager* pools = App::objectPoolManager();
    if (!pools) {
        Debugger::LogError("UIManager: no ObjectPoolManager to make panel " + instance->name);
        return;
    }
    // The manager may be destroyed before the pool answers, so the callback goes through a handle.
    // The captured instance pointer keeps the data alive even if the panel was closed in the
    // meantime.
    Handle<Object> self(this);
    pools->Instantiate(instance->resourceName, [self, instance](GameObject* object) {
        auto* manager = static_cast<UIManager*>(self.get());
        if (manager) manager->OnArrived(instance, object);
    });
}

void UIManager::OnArrived(const PanelInstance& instance, GameObject* object) {
    if (!object) {
        Debugger::LogError("UIManager: panel " + instance->name + " could not be made from " + instance->resourceName);
        // This flag lets the open task drop the request; without it the queue would wait for an
        // object that never comes.
        instance->broken = true;
        instance->doInstance = false;
        return;
    }
    instance->arrived = true;
    // The object stays inactive until the open task reaches its request, so a panel that loads
    // early does not show before its turn.
    object->SetActive(false);
    instance->gameObject = Handle<GameObject>(object);
    instance->canvas = Handle<Canvas>(object->GetComponent<Canvas>());
    instance->panel = Handle<Panel>(object->GetComponent<Panel>());
    UpdateSortShow(instance);
    if (Canvas* canvas = instance->canvas.get()) {
        canvas->setWorldCamera(m_UICamera.get());
        canvas->setPlaneDistance(1);
    }
    object->setName(instance->name);
    if (GameObject* root = m_UIRoot.get()) object->transform()->SetParent(root->transform(), false);
    object->transform()->setLocalScale({1, 1, 1});
    object->transform()->setLocalPosition({0, 0, 1});
    if (AppConst::LandScapeMode)
        if (auto* scaler = object->GetComponent<CanvasScaler>()) {
            Vector2 r = scaler->referenceResolution();
            scaler->setReferenceResolution({r.y, r.x});
        }
    // A panel closed while it was loading had no object for HidePanel to release, so that is made
    // up for here.
    if (instance->needRelease) ReleasePanel(instance);
}

// Handles the front request until it is opened or dropped, then waits a frame. A new instance gets
// InitView and OpenView with its intent, one hidden earlier gets ReopenView, and one already open
// just leaves the queue.
Task UIManager::_DealOpenRequest() {
    for (;;) {
        if (m_OpenRequest.empty()) {
            // Moved to a local list, because closing a view can lead to another sort that fills
            // the member again.
            auto hide = std::move(m_HideRequestFinal);
            m_HideRequestFinal.clear();
            for (auto& i : hide) HidePanel(i, false);
            m_OpenRequestDeal = {};
            co_return;
        }
        // A pointer of its own, since _ClosePanel can erase the queue entry while this task waits.
        PanelInstance request = m_OpenRequest.front();
        GameObject* object = request->gameObject.get();
        Panel* panel = request->panel.get();
        // NOTE: a request that can never open (no object, or no Panel on it) is dropped, so it
        // does not hold up the panels queued behind it.
        bool unusable = request->broken || (request->arrived && !object) || (object && !panel);
        if (unusable) {
            if (object && !panel && !request->broken)
                Debugger::LogError("UIManager: panel " + request->name + " has no Panel component; it is never opened");
            request->broken = true;
            // Removes all queued copies of the instance, whereas a finished request below removes
            // just one.
            std::erase(m_OpenRequest, request);
            co_await EndOfFrame{};
            continue;
        }
        // Requests behind this one wait as well, which keeps panels opening in queue order even
        // when a later object arrives first.
        if (!object) {
            co_await EndOfFrame{};
            continue;
        }
        bool reopen = true;
        bool needOpen = !request->opened && request->active;
        bool open = false;
        // The panel may be destroyed while a step waits: each wait looks it up again.
        auto alive = [&] { return (panel = request->panel.get()) != nullptr && (object = request->gameObject.get()) != nullptr; };
        if (!request->inited) {
            request->inited = true;
            if (!panel->isInited()) {
                object->SetActive(true);
                while (alive() && panel->isProcessing()) co_await EndOfFrame{};
                // The next pass finds a lost panel unusable and drops it if it is still queued.
                if (!alive()) continue;
                ViewArgs args;
                const UIPanelData* data = GetPanelData(request->name);
                args.canRepeat = data && data->canRepeat;
                panel->InitView(args);
                reopen = false;
                open = true;
            }
        }
        if (open || needOpen) {
            object->SetActive(true);
            while (alive() && panel->isProcessing()) co_await EndOfFrame{};
            while (alive() && !(panel->isInited() && request->inited)) co_await EndOfFrame{};
            if (!alive()) continue;
            request->opened = true;
            if (reopen) {
                panel->ReopenView();
            } else {
                ViewArgs args;
                args.values.push_back(request->intent);
                panel->OpenView(args);
            }
            // An intent is delivered once; a later reopening does not see it again.
            request->intent.reset();
        }
        // The panel was hidden or closed during the waits above. HidePanel skipped CloseView then,
        // because opened was not yet set, so it runs again now.
        if (!request->active) HidePanel(request, request->needRelease);
        auto it = std::find(m_OpenRequest.begin(), m_OpenRequest.end(), request);
        if (it != m_OpenRequest.end()) m_OpenRequest.erase(it);
        co_await EndOfFrame{};
    }
}

// The flags are set even without an object, because OnArrived and the open task act on them later.
// Without destroy, the object and inited are kept, so the next show reopens the panel instead of
// initialising it.
void UIManager::HidePanel(const PanelInstance& instance, bool destroy) {
    instance->active = false;
    instance->needRelease = destroy;
    if (!instance->gameObject.get()) return;
    if (destroy) instance->inited = false;
    if (Panel* panel = instance->panel.get()) {
        if (instance->opened) {
            // Cleared before CloseView so that a nested hide from the view's own code does not
            // close it twice.
            instance->opened = false;
            panel->CloseView();
        }
        if (destroy) panel->DestroyView();
    }
    if (destroy) ReleasePanel(instance);
}

void UIManager::ReleasePanel(const PanelInstance& instance) { StartTask(this, OnReleasePanel(instance)); }

// The instance is taken by value because the task outlives the caller's reference, which may point
// into a list being changed. Waiting for isProcessing lets the closing steps finish before the
// pool gets the object back.
Task UIManager::OnReleasePanel(PanelInstance instance) {
    Debugger::LogWarning("Pre App.ObjectPoolManager.Release=>" + instance->name);
    if (!instance->gameObject.get()) co_return;
    while (Panel* panel = instance->panel.get()) {
        if (!panel->isProcessing()) break;
        co_await EndOfFrame{};
    }
    // Looked up again, since the object can be destroyed, or released by another task, during the
    // wait.
    GameObject* object = instance->gameObject.get();
    if (!object) co_return;
    Debugger::LogWarning("App.ObjectPoolManager.Release=>" + instance->name);
    if (ObjectPoolManager* pools = App::objectPoolManager()) pools->Release(instance->resourceName, object);
    // From here on the pool may hand the object to another instance, so this one must not keep
    // handles to it.
    instance->canvas = {};
    instance->gameObject = {};
    instance->panel = {};
    instance->intent.reset();
    instance->doInstance = false;
    instance->inited = false;
    CleanLayerUid();
}

// Each list grows at the end and renumbering keeps its order, so its last entry has its largest
// uid. With last uids of 3, 4 and 2 in the normal, over and float lists, the next uid on Level0 is
// 5; an empty level starts again at 1.
void UIManager::CleanLayerUid() {
    std::array<int, 3> largest{0, 0, 0};
    for (auto& list : m_PanelLayerMap) {
        if (list.empty()) continue;
        auto& last = list.back();
        int& slot = largest[LevelIndex(last->level)];
        slot = std::max(slot, last->uid);
    }
    for (int l = 0; l < 3; ++l) m_LayersUidMap[l] = largest[l] + 1;
}

// Lists are searched in the order of UILayerType, each from the top, and without removeAll the
// first match ends the search. With reopen false no sort follows, so the remaining panels keep
// their old orders until the next one.
void UIManager::_ClosePanel(const std::string& panelName, bool reopen, bool removeAll) {
    for (auto& list : m_PanelLayerMap) {
        for (size_t k = list.size(); k-- > 0;) {
            // Hiding and sorting run panel code that can close further panels, so the index is
            // checked against the present size.
            if (k >= list.size() || list[k]->name != panelName) continue;
            PanelInstance instance = list[k];
            HidePanel(instance, true);
            list.erase(list.begin() + long(k));
            m_TempOrderList.clear();
            // Normal, over and float panels share one uid sequence and must be renumbered
            // together, or their order relative to each other would be lost. Uids 1, 3 and 4 left
            // after a close become 1, 2 and 3.
            if (instance->level == UILayerLevel::Level0) {
                for (auto type : {UILayerType::NormalLayer, UILayerType::OverLayer, UILayerType::FloatLayer})
                    for (auto& i : m_PanelLayerMap[size_t(type)]) m_TempOrderList.push_back(i);
            } else {
                m_TempOrderList = list;
            }
            std::stable_sort(m_TempOrderList.begin(), m_TempOrderList.end(),
                             [](const PanelInstance& a, const PanelInstance& b) { return a->uid < b->uid; });
            for (size_t n = 0; n < m_TempOrderList.size(); ++n) m_TempOrderList[n]->uid = int(n + 1);
            m_TempOrderList.clear();
            std::erase(m_OpenRequest, instance);
            if (reopen) SortPanelLayer();
            if (!removeAll) return;
        }
    }
}

PanelInstance UIManager::GetTopPanel(UILayerType type) const {
    auto& list = m_PanelLayerMap[size_t(type)];
    return list.empty() ? nullptr : list.back();
}

PanelInstance UIManager::GetPanelLayer(UILayerType type, const std::string& name) const {
    auto& list = m_PanelLayerMap[size_t(type)];
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->name == name) return *it;
    return nullptr;
}

// Compares baseUid, so the panel opened last wins whatever the renumbering did. The result is null
// only when both lists are empty.
PanelInstance UIManager::CurrentNormalOrOver() const {
    PanelInstance normal = GetTopPanel(UILayerType::NormalLayer);
    PanelInstance over = GetTopPanel(UILayerType::OverLayer);
    if (!normal) return over;
    if (!over) return normal;
    return over->baseUid > normal->baseUid ? over : normal;
}

// A panel on the top layer goes before normal and over panels; float and fixed panels are not
// candidates.
void UIManager::BackPanel() {
    if (PanelInstance top = GetTopPanel(UILayerType::TopLayer)) {
        _ClosePanel(top->name, true, false);
        return;
    }
    PanelInstance current = CurrentNormalOrOver();
    if (!current || current->name.empty()) return;
    _ClosePanel(current->name, true, false);
}

void UIManager::ReopenLastPanel() {
    PanelInstance last = GetTopPanel(UILayerType::TopLayer);
    if (!last) last = GetTopPanel(UILayerType::NormalLayer);
    if (!last || last->name.empty()) return;
    OpenPanel(last->name);
}

// Each turn removes all instances of one name, so the loop ends. If the name is not open in the
// top, normal or over layer, all three are emptied.
void UIManager::BackPanelTo(const std::string& name) {
    for (;;) {
        if (PanelInstance top = GetTopPanel(UILayerType::TopLayer)) {
            if (top->name == name) {
                ReopenLastPanel();
                return;
            }
            _ClosePanel(top->name, false, true);
            continue;
        }
        PanelInstance current = CurrentNormalOrOver();
        if (!current || current->name.empty() || current->name == name) return;
        _ClosePanel(current->name, false, true);
    }
}

// The float panel must already have been opened, as this only attaches it to the current panel.
// Attaching it twice changes nothing, not even the intent.
void UIManager::TopFloatLayer(const std::string& panelName, LuaRef intent) {
    PanelInstance floating = GetPanelLayer(UILayerType::FloatLayer, panelName);
    PanelInstance owner = CurrentNormalOrOver();
    if (!floating || !owner) return;
    auto& floats = owner->topFloatLayer;
    if (std::find(floats.begin(), floats.end(), floating) != floats.end()) return;
    floating->intent = std::move(intent);
    floats.push_back(floating);
    SortPanelLayer();
}

// Only the current panel's floats are searched. The float stays in its own list and falls back to
// the order of its uid: with uid 2, attached first to a normal panel at 2500, it drops from 2550
// to 1000 and is hidden.
void UIManager::BackFloatLayer(const std::string& panelName) {
    PanelInstance floating = GetPanelLayer(UILayerType::FloatLayer, panelName);
    PanelInstance owner = CurrentNormalOrOver();
    if (!floating || !owner) return;
    auto& floats = owner->topFloatLayer;
    auto it = std::find(floats.begin(), floats.end(), floating);
    if (it == floats.end()) return;
    floats.erase(it);
    SortPanelLayer();
}

bool UIManager::IsPanelOpen(const std::string& name) const {
    const UIPanelData* data = GetPanelData(name);
    if (!data) return false;
    PanelInstance last = GetPanelLayer(data->layerType, name);
    // True from the moment the panel is requested, even while its object is still loading.
    return last && last->active;
}

std::string UIManager::TopPanelName(UILayerType type) const {
    PanelInstance top = GetTopPanel(type);
    return top ? top->name : std::string();
}

std::string UIManager::GetPanelResourceName(const std::string& panel) const {
    const UIPanelData* data = GetPanelData(panel);
    if (!data) {
        Debugger::LogError("Panel:" + panel + " Do not Exist!");
        return {};
    }
    return data->m_ResourceName;
}

}  // namespace bv::fw
