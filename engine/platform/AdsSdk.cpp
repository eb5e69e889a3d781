/*
 * Holds the one process-wide SDK, created as the local backend on first use.
 */
#include "engine/platform/AdsSdk.h"

namespace bv {
namespace {

std::unique_ptr<AdsSdk>& Slot() {
    static std::unique_ptr<AdsSdk> sdk = std::make_unique<LocalAdsSdk>();
    return sdk;
}

}  // namespace

AdsSdk& AdsSdk::Instance() { return *Slot(); }

void AdsSdk::Install(std::unique_ptr<AdsSdk> sdk) {
    // Replacing destroys the previous SDK, so a reference from Instance() must not be kept across
    // this; null is ignored.
    if (sdk) Slot() = std::move(sdk);
}

void LocalAdsSdk::initializeRuntime() {
    m_Initialized = true;
    ++m_InitCount;
}

}  // namespace bv
