// OpenRaster files: a zip whose first entry is "mimetype", stored, holding
// "image/openraster"; "stack.xml" lists the layers top first, each a PNG
// under "data/" placed at its offset; "mergedimage.png" is the picture the
// shown layers make and "Thumbnails/thumbnail.png" a small copy of it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "capture/layer_export.h"

namespace brastel::capture {

inline constexpr std::string_view kOpenRasterMime = "image/openraster";

// The stack for `layers` (bottom first, as drawn): consecutive layers of one
// group become one nested stack named after it. `entries` are the layers'
// file names in the archive.
std::string stackXml(ui::IntSize size, const std::vector<ArchivedLayer>& layers, const std::vector<std::string>& entries);

bool writeOpenRaster(const std::filesystem::path& target, ui::IntSize size, const std::vector<ArchivedLayer>& layers,
                     const std::filesystem::path& merged, const std::filesystem::path& thumbnail,
                     std::string* error = nullptr);

} // namespace brastel::capture
