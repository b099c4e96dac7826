// The design a picture shows, carried inside the PNG so the picture opens
// again as a design: one compressed text chunk holding a design file's text
// (the save file's record encoding with its own version key and check).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/png_file.h"
#include "wire/save_item_info.h"

namespace brastel::capture {

inline constexpr std::string_view kDesignChunkKeyword = "Brastel design";

// The chunk for `record` (written at `unixtime`).
PngText designChunk(const saveItemInfo& record, int32_t unixtime);
// The chunk of the live design, stamped with the scene's clock.
std::vector<PngText> liveDesignChunks(int64_t unixtime);

enum class PictureDesignError { None, CannotRead, NotPng, Damaged, NoDesign, BadDesign };

struct PictureDesign {
    PictureDesignError error = PictureDesignError::None;
    std::string message; // for the user: what happened, and that nothing changed
    std::string detail;  // for the log
    saveItemInfo record;
    bool ok() const { return error == PictureDesignError::None; }
};

// Reads the whole picture (a truncated or altered file is refused) and the
// design in it, checked as every loaded design is.
PictureDesign readPictureDesign(const std::filesystem::path& png);

} // namespace brastel::capture
