/*
 * Packs a design's layers into a zip: the readme, the JSON index, the design's text and then the
 * layers' PNG files. writeLayerZip makes the entry names once and uses the same list for the index
 * and for the packing, so the index names the very files in the archive. The two text builders
 * touch no file; they return strings that are then added as deflated entries.
 */
#include "capture/layer_zip_writer.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "capture/zip_archive.h"

namespace brastel::capture {

// `entries` runs parallel to `layers` and is read without a bounds check, so it must hold a name
// for each layer. The ordered JSON type keeps the keys in the order they are set here. An opacity
// of 0.7f, held as about 0.69999999, becomes 700 after scaling and rounding, and so is written as
// 0.7.
std::string layersJson(const std::vector<ArchivedLayer>& layers, const std::vector<std::string>& entries,
                       const LayerZipInfo& info) {
    nlohmann::ordered_json j;
    j["app"] = "Brastel";
    j["width"] = info.size.w;
    j["height"] = info.size.h;
    j["scale"] = info.scale;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (size_t i = 0; i < layers.size(); ++i) {
        const ArchivedLayer& l = layers[i];
        nlohmann::ordered_json e;
        e["order"] = i;
        e["name"] = l.name;
        e["group"] = l.group;
        e["file"] = entries[i];
        e["x"] = l.rect.x;
        e["y"] = l.rect.y;
        e["width"] = l.rect.w;
        e["height"] = l.rect.h;
        // Three decimals, as the opacities are written in OpenRaster.
        e["opacity"] = std::round(double(l.opacity) * 1000) / 1000;
        e["visible"] = l.visible;
        list.push_back(std::move(e));
    }
    j["layers"] = std::move(list);
    return j.dump(1) + "\n";
}

std::string layerZipReadme(const LayerZipInfo& info, size_t layerCount) {
    std::string out = "The layers of a design made with Brastel";
    out += info.appUrl.empty() ? ".\n" : " (" + info.appUrl + ").\n";
    out += info.sharedLink.empty() ? "This design was not shared, so it has no link of its own.\n"
                                   : "The design is shared at " + info.sharedLink + "\n";
    out += "\n" + std::string(kLayersJson) + "  where each of the " + std::to_string(layerCount) +
           " layers goes: its file, its offset (x, y) and size in\n"
           "             pixels of the " +
           std::to_string(info.size.w) + " x " + std::to_string(info.size.h) +
           " picture, its opacity and whether it is shown;\n"
           "             order 0 is drawn first, at the bottom, and each later layer over it.\n"
           "layers/      one PNG per drawn part, named after its slot and side.\n" +
           std::string(kZipDesignFile) + " the design itself: \"Import design\xE2\x80\xA6\" in Brastel opens it.\n";
    return out;
}

bool writeLayerZip(const std::filesystem::path& target, const std::vector<ArchivedLayer>& layers,
                   const LayerZipInfo& info, std::string* error) {
    std::vector<std::string> entries;
    // The index goes into the file name along with the layer's name, and entry i belongs to layer
    // i from here on.
    for (size_t i = 0; i < layers.size(); ++i) entries.push_back("layers/" + layerFileName(i, layers[i].name));
    ZipArchive zip;
    // The chain stops at the first step that fails, so nothing is added to an archive that did not
    // open.
    if (!zip.open(target, error) ||
        !zip.addText(std::string(kZipReadme), layerZipReadme(info, layers.size()), ZipEntry::Deflated, error) ||
        !zip.addText(std::string(kLayersJson), layersJson(layers, entries, info), ZipEntry::Deflated, error) ||
        !zip.addText(std::string(kZipDesignFile), info.designText, ZipEntry::Deflated, error))
        return false;
    // PNG data is already deflated, so packing it again would cost time and save next to nothing.
    for (size_t i = 0; i < layers.size(); ++i)
        if (!zip.addFile(entries[i], layers[i].png, ZipEntry::Stored, error)) return false;
    return zip.close(error);
}

} // namespace brastel::capture
