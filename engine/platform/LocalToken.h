#pragma once
// Tokens the local backends hand out: "local." + base64url(JSON claims). The local identity
// service reads the provider account back out of a credential's token, as a real service checks
// a provider's signed token; nothing else should parse them.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace bv {

std::string MakeLocalToken(const nlohmann::json& claims);
// Nothing when the text is not a local token or its claims do not parse.
std::optional<nlohmann::json> ReadLocalToken(const std::string& token);

struct LocalProviderAccount {
    std::string id;
    std::string email;
    std::string name;
    std::string photo;  // empty: the account has no photo
};

LocalProviderAccount ProviderAccountFromJson(const nlohmann::json& j, const std::string& fallbackId);

}  // namespace bv
