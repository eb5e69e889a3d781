#include "framework/scripting/BundleScriptSource.h"

#include "engine/content/AssetBundle.h"
#include "engine/content/TextAsset.h"

namespace bv::fw {

std::optional<std::string> BundleScriptSource::read(const std::string& entryName) {
    // Asked first, so a module that lives in another package is not logged as a broken asset.
    if (!m_Bundle || m_Bundle->isUnloaded() || !m_Bundle->Contains(entryName)) return std::nullopt;
    auto text = m_Bundle->LoadAsset<TextAsset>(entryName);
    if (!text) return std::nullopt;
    return text->text();
}

}  // namespace bv::fw
