#pragma once
// A stand-alone receiver of attribution callbacks that only logs them; nothing routes to it.
#include "engine/core/Behaviour.h"

namespace bv::fw {

class AppsFlyerObjectScript_New : public Behaviour {
public:
    std::string_view typeName() const override { return "AppsFlyerObjectScript_New"; }
    void onConversionDataSuccess(const std::string& conversionData);
    void onConversionDataFail(const std::string& error);
    void onAppOpenAttribution(const std::string& attributionData);
    void onAppOpenAttributionFailure(const std::string& error);
};

}  // namespace bv::fw
