#pragma once
// The update progress panel: version text, a slider, the current step and rotating tips.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/task/Task.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace bv::fw {

class NUpdate : public Behaviour {
public:
    std::string_view typeName() const override { return "NUpdate"; }

    Handle<Text> m_Status;
    Handle<Text> m_Version;
    Handle<Slider> m_Progress;
    Handle<Text> m_Step;
    std::vector<std::string> m_Tips;

    void Init();
    void OnProgress(float progress, const std::string& file, int step);

    // Picks children named "Status", "Version", "Progress" and "Step" for fields left empty.
    void BindChildren();

private:
    Task TipRoutine();
    TaskHandle m_TipTask;
};

}  // namespace bv::fw
