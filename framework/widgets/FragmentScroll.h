#pragma once
// A horizontal pager: one page per registered fragment, each as large as the viewport, side by
// side on the strip `content`. Fragments and their page containers come from the object pools.
// Dragging moves the strip (at half speed past either end); letting go snaps to the previous,
// same or next page by the swipe's speed and length, animated by a frame task. Pages more than
// one away from the current one are faded out; their scripts hear when they are hidden, about to
// be shown and shown again.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/task/Task.h"
#include "engine/ui/ChildReference.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/PointerEventData.h"
#include "framework/ui/Widget.h"
#include "framework/widgets/Fragment.h"

namespace bv::fw {

struct FragmentData {
    std::string viewName;  // the registry key, module + "/" + view
    std::string resourcePath;
    Handle<GameObject> gameObject;
};

class FragmentScroll : public Widget, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    enum class Choose { NONE = 0, SELF = 1, FATHER = 2 };
    static constexpr const char* kFragmentPath = "ResourcesDynamic/UIRes/SCommon/FragmentContent.prefab";
    static constexpr float kQuickSwipeSeconds = 0.2f;
    static constexpr float kQuickSwipePixels = 50;
    static constexpr float kSlowSwipePixels = 400;

    FragmentScroll() = default;
    std::string_view typeName() const override { return "FragmentScroll"; }

    void RegisterData(const std::string& moduleName, const std::string& view);
    void InitView(const ViewArgs& args) override;
    void Open();
    void UpdateFragmentSize();
    void UpdateFragment();
    void MoveToIndex(int index, bool skipTween);
    void RemoveFragmentAt(int index);
    void RemoveFragment();
    void CloseView() override;
    void DestroyView() override;

    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;

    void AutoHide(int from, int to, bool notified = true);
    void ShowVisibleSide();
    void HideInVisible();
    void SendMoveToIndex(int index);

    void Update() override;

    int pageCount() const { return int(fragmentList.size()); }
    int registrationCount() const { return int(fragmentIndex.size()); }
    Fragment* page(int i) const;
    bool isMoving() const { return bool(m_MoveTask); }
    RectTransform* strip() const { return contentRect.get(); }

    std::map<std::string, FragmentData> fragmentDic;
    std::vector<std::string> fragmentIndex;  // registry keys in registration order
    std::vector<Handle<Fragment>> fragmentList;
    int curIndex = -1;
    int lastIndex = -1;
    ChildReference<Transform> content;
    bool enable = true;
    float smoothSpeed = 5;
    float containerWidth = 0;
    float containerHeight = 0;
    std::string fragmentPath = kFragmentPath;
    Vector2 startPosition{-1, -1};
    float time = 0;
    bool tempPreReopenFlag = false;

private:
    Task MoveScoll(float value, bool skipTween);
    void startMove(float value, bool skipTween);
    void stopMove();
    Task RegistrationTask();
    Task SizeWhenComplete();
    Task OpenWhenComplete();
    void OnContainer(const std::string& key, GameObject* container);
    bool validPage(int i) const { return i >= 0 && i < pageCount(); }
    static float frameTime();

    Handle<RectTransform> scrollRect;
    Handle<RectTransform> contentRect;
    TaskHandle m_MoveTask;
};

}  // namespace bv::fw
