#pragma once
// Picks the vendor backends at the first service manager's start: the local ones under the data
// root, set up from the build settings' "LocalServices" entry, unless a platform (or a test)
// installed its own first.
#include <string>

namespace bv::fw {

class ServiceBackends {
public:
    static void Ensure();
    // An app-open link as the attribution service reports it ({"link": url}): held until the
    // analytics manager has started the service, then delivered on the main thread.
    static void DeliverDeepLink(const std::string& url);
};

}  // namespace bv::fw
