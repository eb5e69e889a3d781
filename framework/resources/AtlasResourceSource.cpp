#include "framework/resources/AtlasResourceSource.h"

#include "engine/task/Task.h"
#include "framework/core/App.h"
#include "framework/core/Debugger.h"
#include "framework/resources/ResourceManager.h"

namespace bv::fw {
namespace {

struct PendingAtlas {
    bool answered = false;
    std::string package;
    AtlasAssetSource::AtlasCallback done;
    void Answer(std::shared_ptr<SpriteAtlas> atlas) {
        if (answered) return;
        answered = true;
        if (done) done(std::move(atlas));
    }
};

// The package key of an asset path, split as the resource manager splits it.
bool PackageKeyOf(const std::string& path, std::string& key) {
    const size_t dot = path.find('.');
    if (dot == std::string::npos) return false;
    const size_t slash = path.rfind('/', dot);
    if (slash == std::string::npos) return false;
    key = path.substr(0, slash);
    return true;
}

// The resource manager drops a request whose package fails to load without calling back; the
// boot waits for every atlas to answer, so a dropped request answers null here.
Task AnswerWhenDropped(ResourceManager* rm, std::shared_ptr<PendingAtlas> pending) {
    // NOTE: a named awaitable; g++ 12 destroys a braced temporary with a lambda inside co_await twice.
    WaitWhile stillLoading(Named, [rm, pending] { return !pending->answered && rm->HasLoadRequest(pending->package); });
    co_await std::move(stillLoading);
    pending->Answer(nullptr);
}

}  // namespace

void AtlasResourceSource::LoadSpriteAtlas(const std::string& assetPath, AtlasCallback done) {
    auto pending = std::make_shared<PendingAtlas>();
    pending->done = std::move(done);
    ResourceManager* rm = App::resourceManager();
    if (!rm) {
        Debugger::LogError("AtlasManager: no ResourceManager to load " + assetPath);
        pending->Answer(nullptr);
        return;
    }
    std::string key;
    std::optional<std::string> package;
    if (!rm->IsCached(assetPath)) {
        if (PackageKeyOf(assetPath, key)) package = rm->GetRealAssetBundlePath(key);
        // Not in the manifest (already logged) or not an asset path: no answer would come.
        if (!package) {
            pending->Answer(nullptr);
            return;
        }
    }
    rm->LoadResource<SpriteAtlas>(assetPath, [pending](std::shared_ptr<SpriteAtlas> atlas) {
        pending->Answer(std::move(atlas));
    });
    if (pending->answered) return;
    if (!package || !rm->HasLoadRequest(*package)) {
        pending->Answer(nullptr);
        return;
    }
    pending->package = *package;
    StartTask(rm, AnswerWhenDropped(rm, pending));
}

std::shared_ptr<Texture2D> AtlasResourceSource::LoadTexture(const std::string& assetPath) {
    ResourceManager* rm = App::resourceManager();
    if (!rm) {
        Debugger::LogError("AtlasManager: no ResourceManager to load " + assetPath);
        return nullptr;
    }
    return rm->LoadResourceSync<Texture2D>(assetPath);
}

}  // namespace bv::fw
