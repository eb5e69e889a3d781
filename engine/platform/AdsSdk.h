#pragma once
// The advertising SDK as the boot and the scripts see it. The local backend keeps the state in
// memory and logs what a device build would send, so boots run without a vendor library.
#include <memory>
#include <string>
#include <vector>

namespace bv {

class AdsSdk {
public:
    virtual ~AdsSdk() = default;
    virtual bool isInitialized() const = 0;
    virtual void initializeRuntime() = 0;
    virtual void setTestMode(bool testMode) = 0;
    virtual bool testMode() const = 0;
    virtual void showBanner(const std::string& placement) = 0;
    virtual void showInterstitial(const std::string& placement) = 0;
    virtual void showRewarded(const std::string& placement) = 0;

    // The process-wide instance (the local backend unless a platform installed another).
    static AdsSdk& Instance();
    static void Install(std::unique_ptr<AdsSdk> sdk);
};

class LocalAdsSdk : public AdsSdk {
public:
    bool isInitialized() const override { return m_Initialized; }
    void initializeRuntime() override;
    void setTestMode(bool testMode) override { m_TestMode = testMode; }
    bool testMode() const override { return m_TestMode; }
    void showBanner(const std::string& placement) override { m_Shown.push_back("banner:" + placement); }
    void showInterstitial(const std::string& placement) override { m_Shown.push_back("interstitial:" + placement); }
    void showRewarded(const std::string& placement) override { m_Shown.push_back("rewarded:" + placement); }
    int initializeCount() const { return m_InitCount; }
    const std::vector<std::string>& shown() const { return m_Shown; }

private:
    bool m_Initialized = false;
    bool m_TestMode = false;
    int m_InitCount = 0;
    std::vector<std::string> m_Shown;
};

}  // namespace bv
