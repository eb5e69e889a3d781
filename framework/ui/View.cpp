/*
 * Gives a view its script object, applies sorting orders below its object and settles when it
 * counts as initialised. Update checks on each call until both init flags are set, and sets them
 * once no other view under the object is still uninitialised. A view without a game object has
 * nothing to wait for.
 */
#include "framework/ui/View.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "framework/core/App.h"
#include "framework/core/AppConst.h"
#include "framework/ui/EffectSortOrder.h"
#include "framework/ui/UILayer.h"

namespace bv::fw {

LuaManager* View::Lua() { return App::luaManager(); }

void View::CreateScriptObject() {
    if (!hasScript()) return;
    LuaManager* lua = Lua();
    if (!lua) return;
    // The script must be loaded before its object is made: module "Bag" with view "BagView"
    // requires LuaGameUIRoot + "/Bag/BagView", then asks for "BagView".
    lua->CallFunction("require", AppConst::LuaGameUIRoot + "/" + moduleName + "/" + viewName);
    handle = lua->InitializeLuaObject(viewName);
}

void View::UpdateSortLayer() {
    GameObject* go = gameObject();
    if (!go) return;
    // Parents before children, inactive ones too: a nested layer reads its parent's new order.
    for (UILayer* layer : go->GetComponentsInChildren<UILayer>(true)) layer->SetOrderDefault();
    for (EffectSortOrder* effect : go->GetComponentsInChildren<EffectSortOrder>(true)) effect->SetOrderDefault();
}

void View::NotifyInitOver() {
    m_isInited = true;
    m_ScriptStarted = true;
}

bool View::CheckChildrenInitOver() const {
    GameObject* go = gameObject();
    if (!go) return true;
    // The search covers this view's own object too; without the v != this test it would wait for
    // itself.
    for (View* v : go->GetComponentsInChildren<View>(true))
        if (v != this && !v->isInited()) return false;
    return true;
}

void View::NotifyChildrenInitOver() {
    GameObject* go = gameObject();
    if (!go) return;
    for (View* v : go->GetComponentsInChildren<View>(true))
        if (v != this) v->NotifyInitOver();
}

void View::Update() {
    if (!isInited() && CheckChildrenInitOver()) NotifyInitOver();
}

}  // namespace bv::fw
