/*
 * Keeps a process-wide table from class and method name to a callable. RegisterStatic and
 * UnregisterClass edit it, CallStatic looks an entry up and runs it, and one mutex guards the
 * table in all three.
 */
#include "engine/platform/AndroidBridge.h"

#include "engine/platform/LocalServices.h"

namespace bv {
namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::map<std::string, AndroidBridge::Method>> classes;
};

// Never destroyed: services held by other statics unregister their classes at process exit.
Registry& Classes() {
    static Registry* r = new Registry;
    return *r;
}

}  // namespace

std::optional<std::string> AndroidBridge::CallStatic(const std::string& javaClass, const std::string& method,
                                                     const std::vector<std::string>& args) {
    // Has to come before the lock below, because registering a class takes the same non-recursive
    // mutex.
    LocalServices::Ensure();  // the local classes register themselves with the services
    Method fn;
    {
        Registry& r = Classes();
        std::lock_guard lock(r.mutex);
        auto c = r.classes.find(javaClass);
        if (c == r.classes.end()) throw JavaException("java.lang.ClassNotFoundException: " + javaClass);
        auto m = c->second.find(method);
        if (m == c->second.end()) throw JavaException("java.lang.NoSuchMethodError: " + javaClass + "." + method);
        // Copied so that it can run with the lock released: the method may then use the bridge
        // itself, and unregistering its class meanwhile does not destroy the function being run.
        fn = m->second;
    }
    return fn(args);
}

void AndroidBridge::RegisterStatic(const std::string& javaClass, const std::string& method, Method fn) {
    Registry& r = Classes();
    std::lock_guard lock(r.mutex);
    // Creates the class on its first method and replaces an earlier method of the same name.
    r.classes[javaClass][method] = std::move(fn);
}

void AndroidBridge::UnregisterClass(const std::string& javaClass) {
    Registry& r = Classes();
    std::lock_guard lock(r.mutex);
    r.classes.erase(javaClass);
}

}  // namespace bv
