#include "server/design_texts.h"

#include <algorithm>

#include "server/design_blob.h"
#include "server/listing_render.h"
#include "wire/protocol.h"

namespace brastel::server {

DesignTexts::DesignTexts(size_t capacity) : m_keeps(capacity > 0), m_texts(std::max<size_t>(capacity, 1)) {}

int64_t DesignTexts::keyOf(int64_t infoNo, size_t place) {
    // The keys carry the place on the page, so a design has one text per place.
    return infoNo * protocol::kPageItemMax + int64_t(place);
}

std::shared_ptr<const std::string> DesignTexts::find(int64_t infoNo, size_t place) {
    if (place >= size_t(protocol::kPageItemMax)) return nullptr;
    auto known = m_texts.find(keyOf(infoNo, place));
    return known ? std::move(*known) : nullptr;
}

std::shared_ptr<const std::string> DesignTexts::text(int place, const saveItemInfo& design) {
    if (auto known = m_texts.find(keyOf(design.infoNo, size_t(place)))) return *known;
    const auto fields = encodeFields(design), jewels = encodeJewels(design);
    return text(place, design.infoNo, int32_t(design.jewels().size()), fields, jewels);
}

std::shared_ptr<const std::string> DesignTexts::text(int place, int64_t infoNo, int32_t jitemCnt,
                                                     std::span<const unsigned char> fields,
                                                     std::span<const unsigned char> jewels) {
    // Written from the stored bytes by the renderer that writes a listing
    // with nothing kept, so both kinds of answer carry the same bytes.
    const ListingRender& render = ListingRender::get();
    std::string written(render.maxDesignSize(jitemCnt), '\0');
    char* end = render.writeFragment(written.data(), place, infoNo, jitemCnt, fields, jewels);
    // As JsonWriter::members takes them: without the first comma.
    auto kept = std::make_shared<const std::string>(written.data() + 1, size_t(end - written.data()) - 1);
    if (m_keeps) m_texts.put(keyOf(infoNo, size_t(place)), kept);
    return kept;
}

} // namespace brastel::server
