/*
 * Keeps one process-wide list of layers, whose index is the draw position and whose ids callers
 * hold. The list starts with the default layer and grows only at the end, so positions stay put
 * until a reset. Lookups are linear scans.
 */
#include "engine/ui/SortingLayer.h"

#include <algorithm>

namespace bv {

namespace {

struct Layer {
    std::string name;
    int id;
};

std::vector<Layer>& Layers() {
    static std::vector<Layer> layers{{"Default", SortingLayer::kDefaultId}};
    return layers;
}

}  // namespace

int SortingLayer::Add(std::string_view name) {
    if (auto id = NameToID(name)) return *id;
    auto& layers = Layers();
    int next = 0;
    // One above the highest id in use: after ids 0 and 1 the new layer gets 2.
    for (auto& l : layers) next = std::max(next, l.id + 1);
    layers.push_back({std::string(name), next});
    return next;
}

std::optional<int> SortingLayer::NameToID(std::string_view name) {
    for (auto& l : Layers())
        if (l.name == name) return l.id;
    return std::nullopt;
}

std::string SortingLayer::IDToName(int id) {
    for (auto& l : Layers())
        if (l.id == id) return l.name;
    return {};
}

int SortingLayer::GetLayerValueFromID(int id) {
    auto& layers = Layers();
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].id == id) return int(i);
    return -1;
}

std::vector<std::string> SortingLayer::layerNames() {
    std::vector<std::string> out;
    for (auto& l : Layers()) out.push_back(l.name);
    return out;
}

// Ids handed out earlier become unknown, and later additions reuse them.
void SortingLayer::ResetToDefault() { Layers().assign({{"Default", kDefaultId}}); }

}  // namespace bv
