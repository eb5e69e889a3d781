/*
 * Drives the boot's progress panel. Init binds the child widgets, resets them, loads the tip texts
 * and starts a task that keeps showing random ones; OnProgress then updates version, slider and
 * step label on each report. Any widget may be missing, so each use tests its handle first.
 */
#include "framework/core/boot/NUpdate.h"

#include <random>

#include "framework/core/AppConst.h"
#include "framework/core/SceneObjectExtension.h"
#include "framework/ui/Localization.h"

namespace bv::fw {
namespace {

// A field that is already set is kept. If no child has the name, the field stays null.
template <class T>
void Bind(Handle<T>& field, GameObject* root, const char* name) {
    if (field) return;
    if (GameObject* obj = SceneObjectExtension::GetSceneObjectByName(root, name)) field = Handle<T>(obj->GetComponent<T>());
}

// An unknown step gives an empty key, and OnProgress then leaves the previous step text standing.
std::string StepKey(int step) {
    switch (step) {
        case 1: return "Updating_New_Version";
        case 2: return "First_Run_Decompressing";
        case 3: return "Loading_Resources";
        default: return "";
    }
}

}  // namespace

void NUpdate::BindChildren() {
    Bind(m_Status, gameObject(), "Status");
    Bind(m_Version, gameObject(), "Version");
    Bind(m_Progress, gameObject(), "Progress");
    Bind(m_Step, gameObject(), "Step");
}

void NUpdate::Init() {
    BindChildren();
    if (m_Version) m_Version->setText("Version:" + AppConst::Version);
    if (m_Progress) m_Progress->setValue(0);
    m_Tips.clear();
    const std::string& key = AppConst::InitTipKey;
    size_t slot = key.find("{0}");
    for (int i = 1; i <= AppConst::TipCount; ++i) {
        // Cuts out the three characters of "{0}" and puts the number there: a key "Tip_{0}"
        // becomes "Tip_3" for i = 3.
        std::string k = slot == std::string::npos ? key : key.substr(0, slot) + std::to_string(i) + key.substr(slot + 3);
        m_Tips.push_back(Localization::Get(k));
    }
    // Stops the earlier routine, so a repeated Init does not leave two of them writing to
    // m_Status.
    StopTask(m_TipTask);
    m_TipTask = StartTask(this, TipRoutine());
}

Task NUpdate::TipRoutine() {
    const size_t count = m_Tips.size();  // taken once, at the start
    // With no tips, count - 1 would wrap around to a huge upper bound.
    if (count == 0) co_return;
    std::mt19937 rng(std::random_device{}());
    std::uniform_int_distribution<size_t> pick(0, count - 1);
    while (true) {
        size_t index = pick(rng);
        // The list can be rebuilt after count was taken, hence the second bounds check.
        if (m_Status && index < m_Tips.size()) m_Status->setText(m_Tips[index]);
        co_await WaitSeconds{AppConst::ChangeTipDeltaTime};
    }
}

void NUpdate::OnProgress(float progress, const std::string& file, int step) {
    if (m_Version)
        m_Version->setText("Version:" + AppConst::Version + "\nBundle:" + std::to_string(AppConst::CurrentBundleVersion()));
    if (m_Progress) m_Progress->setValue(progress);
    std::string key = StepKey(step);
    if (!key.empty() && m_Step) m_Step->setText(Localization::Get(key));
}

}  // namespace bv::fw
