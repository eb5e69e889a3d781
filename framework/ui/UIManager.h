#pragma once
// Owns every full-screen panel: registrations by name, one ordered list of open instances per
// layer type, sorting orders from each instance's place, instantiation through the object pools,
// one open request served per frame, everything below the topmost normal panel hidden, closed
// panels handed back to the pool. Main thread only.
#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/task/Task.h"
#include "framework/core/Manager.h"
#include "framework/ui/UIPanelData.h"
#include "engine/render/Camera.h"

namespace bv {
class Camera;
}

namespace bv::fw {

class UIManager : public Manager {
public:
    static inline int UIPanelSpacing = 500;
    static inline int UIFloatSpacing = 50;
    static inline std::array<int, 3> UILayerLevelBaseSpacing{0, 10000, 20000};
    static inline int DefaultScreenWidth = 1080;
    static inline int DefaultScreenHeight = 1920;
    static inline float ScreenFixedK = 1.0f;
    // Back to the values above (a new run, a new test).
    static void ResetSettings();

    std::string_view typeName() const override { return "UIManager"; }
    void OnManagerReady() override;

    void RegisterPanel(const std::string& module, const std::string& name, UILayerType layerType, bool canRepeat);
    void OpenPanel(const std::string& name, LuaRef intent = {});
    void ClosePanel(const std::string& panelName, bool removeAll) { _ClosePanel(panelName, true, removeAll); }
    void BackPanel();
    void BackPanelTo(const std::string& name);
    void TopFloatLayer(const std::string& panelName, LuaRef intent = {});
    void BackFloatLayer(const std::string& panelName);
    bool IsPanelOpen(const std::string& name) const;
    std::string TopPanelName(UILayerType type) const;
    std::string GetPanelResourceName(const std::string& panel) const;
    void SortPanelLayer();
    void ReleaseAllPanel();
    void BindUIControl();

    GameObject* UIRoot() const { return m_UIRoot.get(); }
    Camera* UICamera() const { return m_UICamera.get(); }

    // For tests and tools: the instances of one layer type, bottom first.
    const std::vector<PanelInstance>& layer(UILayerType type) const { return m_PanelLayerMap[size_t(type)]; }
    size_t pendingOpenRequests() const { return m_OpenRequest.size(); }

private:
    PanelInstance GetTopPanel(UILayerType type) const;
    PanelInstance GetPanelLayer(UILayerType type, const std::string& name) const;
    const UIPanelData* GetPanelData(const std::string& name) const;
    void ReopenLastPanel();
    void _ClosePanel(const std::string& panelName, bool reopen, bool removeAll);
    void HidePanel(const PanelInstance& instance, bool destroy);
    void ShowPanel(const PanelInstance& instance);
    void UpdateSortShow(const PanelInstance& instance);
    void OnArrived(const PanelInstance& instance, GameObject* object);
    void ReleasePanel(const PanelInstance& instance);
    Task OnReleasePanel(PanelInstance instance);
    Task _DealOpenRequest();
    void CleanLayerUid();
    void ResetLayer();
    void ResetCameraSize();
    PanelInstance CurrentNormalOrOver() const;
    template <class F>
    void ForEachInstance(F&& f);

    Handle<GameObject> m_UIRoot;
    Handle<Camera> m_UICamera;
    std::array<int, 3> m_LayersUidMap{1, 1, 1};
    int m_Uid = 1;
    std::array<std::vector<PanelInstance>, kLayerTypeCount> m_PanelLayerMap;
    bool m_LayersMade = false;
    std::map<std::string, UIPanelData> m_PanelMap;
    std::vector<PanelInstance> m_OpenRequest;
    std::vector<PanelInstance> m_HideRequestFinal;
    TaskHandle m_OpenRequestDeal;
    std::vector<PanelInstance> m_TempOrderList;
};

}  // namespace bv::fw
