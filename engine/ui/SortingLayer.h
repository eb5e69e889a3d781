#pragma once
// The project's sorting layers: names with ids, drawn in the order they were added. "Default"
// (id 0) always exists. Canvases and renderers refer to a layer by id.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bv {

class SortingLayer {
public:
    static constexpr int kDefaultId = 0;

    // Adds a layer after the existing ones and returns its id; an existing name keeps its id.
    static int Add(std::string_view name);
    static std::optional<int> NameToID(std::string_view name);
    // Empty for an unknown id.
    static std::string IDToName(int id);
    static bool IsValid(int id) { return !IDToName(id).empty(); }
    // Draw position of a layer (0 for Default); -1 for an unknown id.
    static int GetLayerValueFromID(int id);
    static std::vector<std::string> layerNames();
    // Back to "Default" only (tests).
    static void ResetToDefault();
};

}  // namespace bv
