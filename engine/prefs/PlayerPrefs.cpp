/*
 * Holds the one current PrefsStore behind a mutex and swaps, drops or lazily creates it.
 */
#include "engine/prefs/PlayerPrefs.h"

#include <filesystem>
#include <mutex>

namespace bv {

namespace {

std::mutex g_Mutex;
std::unique_ptr<PrefsStore> g_Current;

}  // namespace

bool PlayerPrefs::Open(const std::string& dir) {
    auto path = (std::filesystem::path(dir) / FILE_NAME).string();
    // Opened before the lock is taken, so slow file work does not block Current().
    auto store = std::make_unique<PrefsStore>(path);
    bool persistent = store->isPersistent();
    std::lock_guard lock(g_Mutex);
    g_Current = std::move(store);
    return persistent;
}

void PlayerPrefs::Close() {
    std::lock_guard lock(g_Mutex);
    g_Current.reset();
}

// The reference stays valid only until the next Open or Close destroys the store.
PrefsStore& PlayerPrefs::Current() {
    std::lock_guard lock(g_Mutex);
    if (!g_Current) g_Current = std::make_unique<PrefsStore>();
    return *g_Current;
}

}  // namespace bv
