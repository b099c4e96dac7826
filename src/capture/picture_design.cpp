/*
 * Turns a design record into a PNG text chunk and reads it back out of a picture. Writing wraps
 * the record in a design file's text under a fixed keyword. Reading goes through three gates: the
 * PNG itself, the presence of that keyword, and the checks of the design file reader. A failure at
 * one of them returns early through refused with an error and a message.
 */
#include "capture/picture_design.h"

#include "platform/i18n.h"
#include "storage/design_file.h"
#include "storage/design_record.h"

namespace brastel::capture {

namespace {

// The record stays at its default here, so callers must look at ok() before using it.
PictureDesign refused(PictureDesignError error, std::string message, std::string detail = {}) {
    PictureDesign out;
    out.error = error;
    out.message = std::move(message);
    out.detail = std::move(detail);
    return out;
}

} // namespace

PngText designChunk(const saveItemInfo& record, int32_t unixtime) {
    return {std::string(kDesignChunkKeyword), writeDesignFileText(DesignFileKind::Design, {&record, 1}, unixtime)};
}

std::vector<PngText> liveDesignChunks(int64_t unixtime) {
    return {designChunk(recordFromLiveDesign(), static_cast<int32_t>(unixtime))};
}

PictureDesign readPictureDesign(const std::filesystem::path& png) {
    // The design sits in a text chunk, so the pixels are not asked for. Both size limits derive
    // from the largest design file allowed.
    const PngContent picture = readPng(png, PngPixels::Skip, kMaxDesignFileBytes * 8, kMaxDesignFileBytes);
    switch (picture.error) {
    case PngReadError::None: break;
    case PngReadError::CannotRead:
        return refused(PictureDesignError::CannotRead, N_("This picture cannot be read. Nothing was changed."),
                       picture.detail);
    case PngReadError::TooLarge:
        return refused(PictureDesignError::CannotRead,
                       N_("This picture is far too large to be one saved by Brastel. Nothing was changed."));
    case PngReadError::NotPng:
        return refused(PictureDesignError::NotPng, N_("This is not a PNG picture. Nothing was changed."));
    case PngReadError::Damaged:
        return refused(PictureDesignError::Damaged, N_("This picture is damaged or incomplete. Nothing was changed."),
                       picture.detail);
    }
    const std::optional<std::string> text = picture.text(kDesignChunkKeyword);
    if (!text)
        return refused(PictureDesignError::NoDesign,
                       N_("This picture holds no design: only pictures saved by Brastel open as designs. "
                          "Nothing was changed."));
    DesignFileContent content = readDesignFileText(*text, DesignFileKind::Design);
    // This message has a reason filled into it, so it is translated before the filling; the others
    // are fixed texts.
    if (!content.ok())
        return refused(PictureDesignError::BadDesign,
                       fill(tr("The design in this picture cannot be used: {1}"), {tr(to_string(content.error))}),
                       content.detail);
    PictureDesign out;
    // Taking the front relies on an ok result holding at least one design.
    out.record = std::move(content.designs.front());
    return out;
}

} // namespace brastel::capture
