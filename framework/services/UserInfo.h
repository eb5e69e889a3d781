#pragma once
// One linked sign-in provider of the current user, as scripts receive it (and may build).
#include <string>

namespace bv::fw {

struct UserInfo {
    std::string DisplayName;
    std::string Email;
    std::string PhotoUrl;  // empty when the provider has no photo
    std::string ProviderId;
    std::string UserId;
};

}  // namespace bv::fw
