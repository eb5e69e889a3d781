#pragma once
// One registered pool: its limits, clean-up period and loaded template.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/content/ObjectTemplate.h"

namespace bv::fw {

struct PoolObjectState {
    std::string name;   // also the name of every instance handed out
    int32_t min = 0;    // made at registration; clean-up never goes below it
    int32_t max = 0;    // soft limit: only logged when reached
    float cleanDuration = 0;  // seconds; 0 or less never cleans
    std::shared_ptr<ObjectTemplate> gameObject;  // null until the template has loaded
    std::string resource;
    // Engine time of the last clean-up, asynchronous hand-out or registration. NOTE: double,
    // so long sessions keep sub-second precision.
    double lastCleanTime = 0;

    bool isTemplateLoaded() const { return gameObject && !gameObject->isDestroyed(); }
};

}  // namespace bv::fw
