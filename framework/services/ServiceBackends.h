#pragma once
// Picks the vendor backends at the first service manager's start: the local ones under the data
// root, set up from the build settings' "LocalServices" entry, unless a platform (or a test)
// installed its own first.
namespace bv::fw {

class ServiceBackends {
public:
    static void Ensure();
};

}  // namespace bv::fw
