// The layers as plain PNG files in a zip, for tools that do not read
// OpenRaster: "layers/" with one PNG per layer, "layers.json" saying where
// each goes, the design as "design.brastel" and a short "README.txt".
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "capture/layer_export.h"

namespace brastel::capture {

inline constexpr std::string_view kLayersJson = "layers.json";
inline constexpr std::string_view kZipDesignFile = "design.brastel";
inline constexpr std::string_view kZipReadme = "README.txt";

struct LayerZipInfo {
    ui::IntSize size;
    int scale = 1;
    std::string designText; // a design file's text
    std::string appUrl;
    std::string sharedLink; // empty: the design was not shared
};

// {"app", "width", "height", "scale", "layers": [{"order", "name", "group",
// "file", "x", "y", "width", "height", "opacity", "visible"}, …]}, the
// layers bottom first (order 0 is drawn first).
std::string layersJson(const std::vector<ArchivedLayer>& layers, const std::vector<std::string>& entries,
                       const LayerZipInfo& info);
std::string layerZipReadme(const LayerZipInfo& info, size_t layerCount);

bool writeLayerZip(const std::filesystem::path& target, const std::vector<ArchivedLayer>& layers,
                   const LayerZipInfo& info, std::string* error = nullptr);

} // namespace brastel::capture
