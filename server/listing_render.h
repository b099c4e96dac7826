// Writes a listed design's keys straight from its stored bytes: every key
// is pre-built with its comma, quotes and colon, and each value goes from
// the blob to its digits in a buffer the caller sized, without the decoded
// design or an allocation per field. A listing that reads every page from
// the database writes some 1,400 members a page this way, and the page
// cache writes the keys it keeps (writeFragment) the same way.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "server/design_store.h"

namespace brastel::server {

class ListingRender {
public:
    static const ListingRender& get();

    // At most the bytes writeDesign writes for a design with `jitemCnt`
    // jewels (0..60), with the slack its key copies need.
    size_t maxDesignSize(int32_t jitemCnt) const;

    // Writes design `i` of the page (0..3) at `out`, each member after a
    // comma, and returns the end. The blobs must fit the design
    // (storedDesignFits).
    char* writeDesign(char* out, int i, const ListedDesign& design, std::span<const unsigned char> fields,
                      std::span<const unsigned char> jewels) const;
    // The same without the counts that change ("goodCnt", "chkGood",
    // "dlcnt"): "infoNo", the fields, "jitemCnt" and the jewels, which
    // never change after the upload.
    char* writeFragment(char* out, int i, int64_t infoNo, int32_t jitemCnt, std::span<const unsigned char> fields,
                        std::span<const unsigned char> jewels) const;

private:
    ListingRender();

    // The keys of one position in answer order: "infoNo", the fields,
    // "jitemCnt", 60 jewels' fields, "goodCnt", "chkGood", "dlcnt". Each is
    // `,"name":`; the text is padded so that a fixed-size copy of any key
    // stays inside it.
    struct Keys {
        std::string text;
        std::vector<uint32_t> begin; // one past the last: text's unpadded end
    };
    static constexpr size_t kCopy = 32;
    static constexpr size_t kMaxDigits = 11; // "-2147483648"

    std::array<Keys, 4> m_keys;
    // Over the four positions, the most bytes of the keys every design has,
    // and of one jewel's keys.
    size_t m_fixedKeyBytes = 0, m_jewelKeyBytes = 0;
};

} // namespace brastel::server
