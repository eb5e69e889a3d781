/*
 * Logs each attribution callback under its own event name, together with the raw text it came
 * with. The two success callbacks also run that text through the SDK's dictionary parser and drop
 * the result, so no attribution value is stored or passed on from here.
 */
#include "framework/services/AppsFlyerObjectScript_New.h"

#include "engine/platform/AnalyticsSdks.h"

namespace bv::fw {

void AppsFlyerObjectScript_New::onConversionDataSuccess(const std::string& conversionData) {
    AnalyticsSdks::AppsFlyer().log("onConversionDataSuccess", conversionData);
    (void)AppsFlyerSdk::CallbackStringToDictionary(conversionData);
}
void AppsFlyerObjectScript_New::onConversionDataFail(const std::string& error) {
    AnalyticsSdks::AppsFlyer().log("onConversionDataFail", error);
}
void AppsFlyerObjectScript_New::onAppOpenAttribution(const std::string& attributionData) {
    AnalyticsSdks::AppsFlyer().log("onAppOpenAttribution", attributionData);
    (void)AppsFlyerSdk::CallbackStringToDictionary(attributionData);
}
void AppsFlyerObjectScript_New::onAppOpenAttributionFailure(const std::string& error) {
    AnalyticsSdks::AppsFlyer().log("onAppOpenAttributionFailure", error);
}

}  // namespace bv::fw
