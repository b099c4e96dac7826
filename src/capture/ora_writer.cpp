/*
 * Writes a layered picture as an OpenRaster zip. writeOpenRaster names the layers' entries, lets
 * stackXml describe them, and then packs the layer PNGs, the merged picture and the thumbnail.
 * Layers arrive bottom first while the XML wants them top first, so stackXml walks them backwards;
 * layer i still goes with entry i.
 */
#include "capture/ora_writer.h"

#include <cstdio>

#include "capture/zip_archive.h"

namespace brastel::capture {

namespace {

// The results go between double quotes, so an apostrophe can stay as it is. Other bytes pass
// through unchanged, which keeps UTF-8 names whole.
std::string xmlEscaped(std::string_view s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Gives exactly three decimals, so 0.5 becomes "0.500".
std::string fixed3(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", double(v));
    return buf;
}

} // namespace

std::string stackXml(ui::IntSize size, const std::vector<ArchivedLayer>& layers, const std::vector<std::string>& entries) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<image version=\"0.0.5\" w=\"" + std::to_string(size.w) + "\" h=\"" + std::to_string(size.h) +
           "\" xres=\"72\" yres=\"72\">\n <stack>\n";
    std::string open; // the group whose stack is open
    // The test comes before the decrement, so the unsigned index ends at 0 without wrapping and an
    // empty list is skipped.
    for (size_t i = layers.size(); i-- > 0;) {
        const ArchivedLayer& l = layers[i];
        // A change of group closes the open stack and starts the next; an empty group puts the
        // layer straight into the root. Bottom-first groups A, A, none, B give stack B, a bare
        // layer, then stack A with two layers. A group interrupted by another layer becomes two
        // stacks of the same name.
        if (l.group != open) {
            if (!open.empty()) out += "  </stack>\n";
            open = l.group;
            if (!open.empty())
                out += "  <stack name=\"" + xmlEscaped(open) +
                       "\" composite-op=\"svg:src-over\" opacity=\"1.000\" visibility=\"visible\" isolation=\"auto\">\n";
        }
        out += std::string(open.empty() ? "  " : "   ") + "<layer name=\"" + xmlEscaped(l.name) + "\" src=\"" +
               xmlEscaped(entries[i]) + "\" x=\"" + std::to_string(l.rect.x) + "\" y=\"" + std::to_string(l.rect.y) +
               "\" opacity=\"" + fixed3(l.opacity) + "\" visibility=\"" + (l.visible ? "visible" : "hidden") +
               "\" composite-op=\"svg:src-over\"/>\n";
    }
    // The loop closes a stack when the group changes, so the last one is still open here.
    if (!open.empty()) out += "  </stack>\n";
    return out + " </stack>\n</image>\n";
}

bool writeOpenRaster(const std::filesystem::path& target, ui::IntSize size, const std::vector<ArchivedLayer>& layers,
                     const std::filesystem::path& merged, const std::filesystem::path& thumbnail, std::string* error) {
    std::vector<std::string> entries;
    for (size_t i = 0; i < layers.size(); ++i) entries.push_back("data/" + layerFileName(i, layers[i].name));
    ZipArchive zip;
    // A reader knows the file by its first bytes: the mimetype entry must come
    // first and be stored, so its text sits at a fixed offset.
    if (!zip.open(target, error) ||
        !zip.addText("mimetype", std::string(kOpenRasterMime), ZipEntry::Stored, error) ||
        !zip.addText("stack.xml", stackXml(size, layers, entries), ZipEntry::Deflated, error))
        return false;
    // PNGs are compressed already: stored, they cost no time to pack.
    for (size_t i = 0; i < layers.size(); ++i)
        if (!zip.addFile(entries[i], layers[i].png, ZipEntry::Stored, error)) return false;
    return zip.addFile("mergedimage.png", merged, ZipEntry::Stored, error) &&
           zip.addFile("Thumbnails/thumbnail.png", thumbnail, ZipEntry::Stored, error) && zip.close(error);
}

} // namespace brastel::capture
