/*
 * Stores shader sources by name, with one counter numbering changes to them all. Removal counts as
 * well, so a name registered, removed and registered again goes from version 1 to 3 and never
 * repeats a version.
 */
#include "engine/render/ShaderSources.h"

#include <map>

namespace bv {

namespace {

std::map<std::string, ShaderSources::Entry>& All() {
    static std::map<std::string, ShaderSources::Entry> sources;
    return sources;
}

uint64_t& Counter() {
    static uint64_t counter = 0;
    return counter;
}

}  // namespace

void ShaderSources::Register(const std::string& name, std::string text) {
    if (text.empty()) {
        All().erase(name);
        ++Counter();
        return;
    }
    auto& e = All()[name];
    e.text = std::move(text);
    e.version = ++Counter();
}

const ShaderSources::Entry* ShaderSources::Find(const std::string& name) {
    auto it = All().find(name);
    return it == All().end() ? nullptr : &it->second;
}

}  // namespace bv
